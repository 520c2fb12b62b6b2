/*
 * Checks that values and texts travel through a window message's integer argument. A loan gives
 * its value an id for as long as the loan lives, and the receiver turns the id back into a pointer
 * by naming the type it expects. A wrong type, an ended loan or a plain number yields null. The
 * reader window plays the receiver for direct sends, which answer at once, and for posts, which
 * arrive when the events are processed.
 */
#include "platform/MessagePayload.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct Record {
    int value = 0;
};

// Has the same layout as Record, so only the type itself can tell the two apart.
struct Other {
    int value = 0;
};

// Reads what each message lends, as the type a receiver expects.
class Reader : public QWidget, public PWindow {
public:
    Reader() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t, intptr_t lParam) override
    {
        // The answer is the raised value, or -1 when no Record was found under the argument.
        if (msg == 1) {
            Record* r = MessagePayload<Record>(lParam);
            if (!r)
                return -1;
            r->value += 1;  // the sender's own value
            return r->value;
        }
        if (msg == 2) {
            const char* text = MessageText(lParam);
            // A std::string must not be built from a null pointer, so a null text is recorded as a
            // visible marker.
            texts.push_back(text ? text : "(null)");
            return 0;
        }
        return 0;
    }
    std::vector<std::string> texts;
};

} // namespace

TEST(MessagePayload, TheReceiverGetsOnlyTheTypeThatWasLent)
{
    Record record{41};
    Other other{7};
    {
        LentPayload<Record> lent(record);
        EXPECT_EQ(MessagePayload<Record>(lent.Id()), &record);
        // Asking for a const view of a value lent as mutable is allowed; the opposite direction is
        // refused below.
        EXPECT_EQ(MessagePayload<const Record>(lent.Id()), &record);
        EXPECT_EQ(MessagePayload<Other>(lent.Id()), nullptr);
        LentPayload<const Other> constant(other);
        EXPECT_EQ(MessagePayload<const Other>(constant.Id()), &other);
        EXPECT_EQ(MessagePayload<Other>(constant.Id()), nullptr);  // never loses its const
        EXPECT_NE(lent.Id(), constant.Id());
    }
    // Plain numbers and ended loans find nothing.
    for (intptr_t n : {intptr_t{0}, intptr_t{1}, intptr_t{-1}, reinterpret_cast<intptr_t>(&record)})
        EXPECT_EQ(MessagePayload<Record>(n), nullptr) << n;
}

TEST(MessagePayload, AnEndedLoanIsNotFoundAgainUnderItsId)
{
    Record a, b;
    intptr_t first = 0;
    {
        LentPayload<Record> lent(a);
        first = lent.Id();
    }
    // This loan starts after the first has ended, so an id used again would make the old number
    // find b.
    LentPayload<Record> next(b);
    EXPECT_NE(next.Id(), first);
    EXPECT_EQ(MessagePayload<Record>(first), nullptr);
    EXPECT_EQ(MessagePayload<Record>(next.Id()), &b);
}

TEST(MessagePayload, SendLendsTheSendersValueAndAWrongTypeIsRefused)
{
    Reader reader;
    Record record{1};
    // The record starts at 1 and the receiver adds 1 through the pointer, so both the answer and
    // the sender's own record are 2.
    EXPECT_EQ(SendPayloadTo(&reader, 1, 0, record), 2);
    EXPECT_EQ(record.value, 2);
    Other other;
    EXPECT_EQ(SendPayloadTo(&reader, 1, 0, other), -1);
    EXPECT_EQ(SendMessageTo(&reader, 1, 0, 12345), -1);
}

TEST(MessagePayload, TextsArriveSentOrPostedAndAPostOutlivesTheSendersBuffer)
{
    Reader reader;
    SendTextMessageTo(&reader, 2, 0, "gesendet");
    SendTextMessageTo(&reader, 2, 0, nullptr);
    auto text = std::make_unique<std::string>("gepostet");
    EXPECT_TRUE(PostTextMessageTo(&reader, 2, 0, text->c_str()));
    // The sender's string is gone before the events run, so the post has to carry its own copy.
    text.reset();
    EXPECT_EQ(reader.texts.size(), 2u);
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.texts, (std::vector<std::string>{"gesendet", "(null)", "gepostet"}));
}

TEST(MessagePayload, APostToAWindowThatWentIsDroppedWithItsValue)
{
    auto reader = std::make_unique<Reader>();
    auto shared = std::make_shared<int>(5);
    EXPECT_TRUE(PostPayloadTo(reader.get(), 1, 0, shared));
    // The queued post holds the second reference; it must be released although the window that was
    // to receive it is destroyed.
    EXPECT_EQ(shared.use_count(), 2);
    reader.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(shared.use_count(), 1);
    QWidget plain;
    // A widget that is no PWindow cannot take a post, and the caller learns this from the result.
    EXPECT_FALSE(PostPayloadTo(&plain, 1, 0, Record{}));
}

}  // namespace ORV_UNITY_ID
