// Plot selections: the words of the sets, refreshed from the sets' curve
// layouts and carried along when the store inserts, deletes, exchanges or
// moves sets.
#include "data/PlotSelection.h"

#include <algorithm>

namespace {

// Keeps one 32-bit word per set, in store order: flags in the low half, the colour number in the
// high half. The layout bits and colour mirror the set and are rewritten by the update methods;
// the other flags belong to the selection and survive that. Words for sets added at the end are
// made on demand by IsValid or Refresh. After other changes of order AdjustWords must run once the
// store has changed, or words would stand for the wrong sets.
constexpr uint32_t kLayoutBits = PSW_Symbols | PSW_Line | PSW_DataLabels;

// The word's layout bits and style value as the set's layout gives them.
uint32_t WordFromLayout(uint32_t word, const QuelmoData& set)
{
    uint32_t flags = word & 0xFFFF & ~kLayoutBits;
    if (set.symbol > 0)
        flags |= PSW_Symbols;
    if (set.line.density > 0)
        flags |= PSW_Line;
    if (set.HasDataLabels())
        flags |= PSW_DataLabels;
    return (uint32_t(uint16_t(set.colors.colorNumber)) << 16) | flags;
}

// Steps to the next set in the chain whether it is selected or not; callers test the word
// themselves.
QuelmoData* NextSelectedOf(const QuelmoData* set)
{
    return static_cast<QuelmoData*>(set->next);
}

} // namespace

PlotSelection::PlotSelection(DDataHead* store) : DDtIterator(store), words_(StoreCount(), kNewWord) {}

PlotSelection::PlotSelection(const PlotSelection& other) : DDtIterator(other)
{
    Assign(other);
}

void PlotSelection::Assign(const PlotSelection& other)
{
    if (this == &other)
        return;
    // The base goes first so that StoreCount counts the store taken over. Words beyond its sets
    // are dropped, and sets without a word get a new one.
    DDtIterator::operator=(other);
    std::vector<uint32_t> words(StoreCount(), kNewWord);
    std::copy_n(other.words_.begin(), std::min(words.size(), other.words_.size()), words.begin());
    words_ = std::move(words);
}

// More than a test: after true, words_[index_] exists, since missing words are added here.
bool PlotSelection::IsValid()
{
    const uint32_t count = StoreCount();
    if (index_ < 0 || static_cast<uint32_t>(index_) >= count)
        return false;
    // Not only at the first missing word: an index moved further on must
    // not read beyond the words either.
    if (static_cast<uint32_t>(index_) >= words_.size())
        GrowTo(count);
    return true;
}

void PlotSelection::GrowTo(uint32_t n)
{
    const uint32_t old = WordCount();
    if (n <= old)
        return;
    words_.resize(n, kNewWord);
    // Only the added words take the layout; existing ones wait for an update.
    UpdateWords(old, n - old);
}

uint32_t& PlotSelection::CurrentWord()
{
    if (IsValid())
        return words_[static_cast<uint32_t>(index_)];
    // With an invalid index the first word stands in, so SetWord then changes set 0. With no words
    // at all a spare is handed out, renewed on each call, so what is written there is lost.
    if (words_.empty()) {
        spare_ = kNewWord;
        return spare_;
    }
    return words_[0];
}

uint32_t PlotSelection::GetWord()
{
    const uint32_t w = CurrentWord();
    // Callers see the halves exchanged, flags on top: 0x00030011 is handed out as 0x00110003, and
    // SetWord turns it back.
    return (w << 16) | (w >> 16);
}

void PlotSelection::SetWord(uint32_t packed)
{
    CurrentWord() = (packed << 16) | (packed >> 16);
}

void PlotSelection::ResetWords()
{
    words_.assign(StoreCount(), kNewWord);
}

void PlotSelection::SetAllFlagWords(uint16_t flags)
{
    for (uint32_t& w : words_)
        w = (w & 0xFFFF0000u) | flags;
}

void PlotSelection::SetAllFlags(uint32_t bits, uint8_t on)
{
    // Keeps the colour number in the high half out of reach.
    bits &= 0xFFFF;
    for (uint32_t& w : words_)
        w = on ? (w | bits) : (w & ~bits);
}

uint32_t PlotSelection::CountFlag(uint32_t mask) const
{
    // Words left over from sets no longer in the store are not counted. A word counts once if it
    // has at least one bit of the mask.
    const size_t n = std::min<size_t>(words_.size(), StoreCount());
    return static_cast<uint32_t>(
        std::count_if(words_.begin(), words_.begin() + n, [mask](uint32_t w) { return (w & mask & 0xFFFF) != 0; }));
}

int PlotSelection::FirstSelectedShapeKind() const
{
    uint32_t i = 0;
    for (QuelmoData* set = store_ ? store_->First() : nullptr; set && i < words_.size(); set = NextSelectedOf(set), ++i)
        if (words_[i] & PSW_Selected)
            return set->GetShapeKind();
    return -1;
}

void PlotSelection::UpdateWord()
{
    if (QuelmoData* set = Current())
        CurrentWord() = WordFromLayout(CurrentWord(), *set);
}

void PlotSelection::UpdateWords(uint32_t start, uint32_t n)
{
    QuelmoData* set = store_ ? store_->GetSet(start) : nullptr;
    // The 64-bit sum lets n be huge, meaning up to the end, without wrapping.
    for (uint64_t i = start; set && i < uint64_t(start) + n && i < words_.size(); ++i, set = NextSelectedOf(set))
        words_[i] = WordFromLayout(words_[i], *set);
}

bool PlotSelection::Refresh(uint8_t report)
{
    GrowTo(StoreCount());
    bool differs = false;
    uint32_t i = 0;
    for (QuelmoData* set = store_ ? store_->First() : nullptr; set && i < words_.size(); set = NextSelectedOf(set), ++i) {
        const uint32_t updated = WordFromLayout(words_[i], *set);
        // Compared before the word is overwritten. Only selected sets count for the result, but
        // the loop runs on so that the remaining words are updated too.
        if (report && !differs && (words_[i] & PSW_Selected))
            differs = updated != words_[i];
        words_[i] = updated;
    }
    return differs;
}

// Carries the words along after the store has changed its order; StoreCount already gives the new
// number. True means that a selected set changed place; false also covers records that are out of
// range or move nothing.
bool PlotSelection::AdjustWords(const MoveRecord& move)
{
    const int64_t a = move.from;
    const int64_t t = move.to;
    const int64_t n = move.count;
    const int64_t c = StoreCount();
    const int64_t w = WordCount();
    if (!store_ || a < 0 || n < 0 || t < -1 || a + n > c + (t == a ? n : 0))
        return false;

    int64_t before = c;  // the sets before the store operation
    if (t == -1) {
        // Sets appended at the end shift no word; theirs are added later by GrowTo.
        if (a >= w || a + n == c)
            return false;
        before = c - n;
    } else if (t == a) {
        // A deletion: c already counts the sets without the removed ones.
        if (n == 0 || a >= w)
            return false;
        before = c + n;
    } else if (n == 0) {
        if (std::min(a, t) >= w || std::max(a, t) >= c)
            return false;
    } else if (t == a + n || std::min(a, t) >= w || (t > a ? t : a + n) > c) {
        return false;
    }

    // Where each position's word comes from (-1: a new set): each old word
    // goes where MovedIndex puts its set; removed sets leave theirs behind.
    std::vector<int64_t> source(static_cast<size_t>(c), -1);
    for (int64_t q = 0; q < std::min(w, before); ++q) {
        // MovedIndex returns a removed row's index unchanged, so its word could claim the place of
        // a set that closed the gap. Deleting 2 of 5 sets at 1 brings old words 3 and 4 to 1 and
        // 2.
        if (t == a && q >= a && q < a + n)
            continue;
        // Moving 2 sets from 0 before 4 among 5 gives the sources 2, 3, 0, 1, 4.
        const int64_t p = MovedIndex(static_cast<int32_t>(q), move);
        if (p >= 0 && p < c)
            source[static_cast<size_t>(p)] = q;
    }
    auto sourceOf = [&source](int64_t p) { return source[static_cast<size_t>(p)]; };

    std::vector<uint32_t> words(static_cast<size_t>(c));
    std::vector<bool> fresh(words.size(), false);
    bool marked = false;
    for (int64_t p = 0; p < c; ++p) {
        const int64_t q = sourceOf(p);
        if (q < 0 || q >= w) {
            words[p] = kNewWord;
            fresh[p] = true;
            continue;
        }
        words[p] = words_[q];
        // Sets shifted by the change are marked too, not just those of the moved block.
        if (q != p && (words[p] & PSW_Selected)) {
            words[p] |= PSW_Moved;
            marked = true;
        }
    }
    words_ = std::move(words);
    uint32_t i = 0;
    // Only new sets read their layout here; carried words keep their bits until Refresh.
    for (QuelmoData* set = store_->First(); set && i < words_.size(); set = NextSelectedOf(set), ++i)
        if (fresh[i])
            words_[i] = WordFromLayout(words_[i], *set);
    return marked;
}
