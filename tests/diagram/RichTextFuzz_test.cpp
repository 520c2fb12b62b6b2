// The fuzz target of rich texts and label formats run as a test: seed texts
// and a fixed number of seeded mutations of them are drawn, measured,
// checked and formatted without a crash (the sanitizer build turns a memory
// fault into a failure).
#include "fuzz/RichTextAll.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "diagram/DiagExprEvaluator.h"

namespace ORV_UNITY_ID {

TEST(RichTextFuzz, SeedsAndMutations)
{
    SetDiagExprEvaluator(nullptr);
    const std::string seeds[] = {
        "x\\^2\\v + \\ga\\gb \\m+ \\\\", "\\>(,2,0)tip\\n\\l2\\A4\\a1 end", "%.2f %Y.1^e %I %ix %! %[dd.MM.yyyy hh:mm]",
        "\\{comment\\}\\c(1+1)\\C255\\/45 turned\\/", "%(x+y).1f %%|%+y.2f", "a\r\nb\rc\x08" "1d\x08nz",
        std::string(300, 'w') + "\\b\\i\\u\\k",
    };
    std::mt19937 rng(20261214);
    const char pieces[] = "\\%()[]{},.^_+-<>|!0123456789xyzXYZIiefgpP\n\r\x08 \xce\xb1";
    for (const std::string& seed : seeds) {
        richtext_fuzz::RichTextAll(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        for (int round = 0; round < 300; ++round) {
            std::string text = seed;
            const int changes = 1 + static_cast<int>(rng() % 6);
            for (int c = 0; c < changes; ++c) {
                const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
                switch (rng() % 3) {
                case 0:
                    text.insert(at, 1, pieces[rng() % (sizeof pieces - 1)]);
                    break;
                case 1:
                    if (at < text.size())
                        text[at] = static_cast<char>(rng());
                    break;
                default:
                    text.resize(at);
                    break;
                }
            }
            richtext_fuzz::RichTextAll(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        }
    }
    const std::string hostile = std::string(10000, '(') + std::string(5000, '\\') + "\\{";
    richtext_fuzz::RichTextAll(reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size());
}

}  // namespace ORV_UNITY_ID
