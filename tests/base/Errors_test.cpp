/*
 * Checks the error classes: how they cut, keep and copy their message, and what an array error
 * carries beside it. Each object must hold its own text, which is tested with two live errors and
 * with errors thrown on several threads at once. Errors are caught as std::exception, as AnyError
 * and by their own type, and give the same message each way. An array error takes its German text
 * from its code and adds a value and an optional array pointer.
 */
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

TEST(AnyError, KeepsAtMost255Bytes)
{
    std::string text(300, 'x');
    AnyError e(text.c_str());
    EXPECT_EQ(std::strlen(e.Message()), 255u);
    EXPECT_EQ(std::string(e.What()), std::string(255, 'x'));
}

// The limit counts characters as Windows-1252 would store them, not UTF-8 bytes, so the kept text
// can be longer than 255 bytes.
TEST(AnyError, KeepsAtMost255CharactersCutOnACharacterBoundary)
{
    auto times = [](int n, const std::string& s) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Texts of the program longer than 79 characters are kept whole.
    const std::string german = "Handles können andere Variablentypen nur mit Set() bzs. DS() zugewiesen werden!";
    const std::string invalid =
        "Felder mit ungültigen Werten (+/-NAN, +/-INF) können in dieser Funktion nicht verwendet werden!";
    struct Case {
        std::string text, kept;
    };
    // The 255 euro signs kept take 765 bytes. In the Greek row 127 letters make 254 bytes, and one
    // more would pass 255, so the cut falls before it and not through it.
    const Case cases[] = {
        {german, german},
        {invalid, invalid},
        // 3 x 95 characters: cut after 65 of the third (67 bytes, with its "ü" and "ö").
        {times(3, invalid), times(2, invalid) + invalid.substr(0, 67)},
        // The 255th character is the "ü".
        {std::string(254, 'a') + "\xC3\xBC" + "tail", std::string(254, 'a') + "\xC3\xBC"},
        // Three bytes each in UTF-8, one in Windows-1252.
        {times(300, "\xE2\x82\xAC"), times(255, "\xE2\x82\xAC")},
        // Greek has no Windows-1252 code: its UTF-8 bytes count.
        {times(150, "\xCE\xB1"), times(127, "\xCE\xB1")},
        // Bytes that are no UTF-8 are cut at 255.
        {std::string(300, '\xE4'), std::string(255, '\xE4')},
    };
    for (const Case& c : cases) {
        AnyError e(c.text.c_str());
        EXPECT_EQ(std::string(e.Message()), c.kept) << c.text;
    }
}

TEST(AnyError, NullTextGivesEmptyMessage)
{
    AnyError e(nullptr);
    EXPECT_STREQ(e.Message(), "");
    MathError m("FFT: Zu viele Daten");
    EXPECT_STREQ(m.What(), "FFT: Zu viele Daten");
}

TEST(AnyError, TwoLiveErrorsKeepTheirOwnText)
{
    MathError first("FFT: Zu viele Daten");
    ArryError second(ArryErrorCode::BadIndex, 3);
    // Both pointers are taken before either text is compared, so a buffer shared by the two errors
    // would show the second message twice.
    const char* firstText = first.What();
    const char* secondText = second.What();
    EXPECT_STREQ(firstText, "FFT: Zu viele Daten");
    EXPECT_STREQ(secondText, "Ungültiger Array-Index");
    EXPECT_STREQ(first.what(), "FFT: Zu viele Daten");
}

TEST(AnyError, IsCaughtAsStdException)
{
    try {
        throw ArryError(ArryErrorCode::NoMemory, 0);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Nicht genügend Speicher");
        return;
    }
    // Reached only when nothing was thrown, since the handler returns.
    FAIL() << "not caught as std::exception";
}

TEST(AnyError, ErrorsThrownOnParallelThreadsKeepTheirText)
{
    // Every thread throws its own error and holds its text until all threads
    // have thrown: a text kept outside the error object would show another
    // thread's message by then.
    constexpr int kThreads = 4;
    // Each thread writes only the element with its own number, so no lock is needed.
    std::vector<std::string> seen(kThreads);
    int team = 0;
#pragma omp parallel num_threads(kThreads)
    {
        const int t = omp_get_thread_num();
        // The copy has to outlive the handler, because the caught object is destroyed when the
        // handler ends. The optional lets it start empty.
        std::optional<MathError> kept;
        char own[32];
        std::snprintf(own, sizeof own, "Fehler in Faden %d", t);
        // OpenMP requires an exception to be caught inside the parallel region by the thread that
        // threw it.
        try {
            throw MathError(own);
        } catch (const MathError& e) {
            kept = e;
        }
        const char* text = kept->What();
#pragma omp barrier
        seen[t] = text;
#pragma omp single
        // The runtime may grant fewer threads than asked for, so the real team size is recorded,
        // by one thread to avoid a data race.
        team = omp_get_num_threads();
    }
    // A single thread would have no other message to mix up, so the test would prove nothing.
    ASSERT_GT(team, 1) << "OpenMP gave a single thread";
    for (int t = 0; t < team; ++t) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Fehler in Faden %d", t);
        EXPECT_EQ(seen[t], expected);
    }
}

TEST(ArryError, EveryCodeHasItsGermanText)
{
    // The position in this list is the numeric error code, so the order must follow the values of
    // ArryErrorCode.
    const char* expected[] = {
        "Unbekannter Fehler",
        "Ungültiger Array-Index",
        "Ungültige Array-Dimension",
        "Nicht genügend Speicher",
        "Unzulässige Arraygröße",
        "Ungleiche Arraygrößen",
        "Operation nicht zulässig für 1D-Arrays",
        "Operation nur für 1D-Arrays zulässig",
        "Operation für Datentyp nicht möglich",
        "Ungleiche Datentypen",
        "Arrayformen sind nicht kompatibel",
        "Print-Funktion nicht initialisiert",
    };
    for (int code = 0; code <= 11; ++code) {
        // The 7 only has to come back unchanged. This constructor takes no array, so Array() must
        // be null.
        ArryError e(static_cast<ArryErrorCode>(code), 7);
        EXPECT_STREQ(e.Message(), expected[code]) << code;
        EXPECT_EQ(e.Code(), code);
        EXPECT_EQ(e.Value(), 7);
        EXPECT_EQ(e.Array(), nullptr);
    }
}

TEST(ArryError, CopyKeepsAllFieldsAndIsCaughtAsAnyError)
{
    // No Arry exists at this address. It is only compared, so the error must store the pointer
    // without reading through it.
    const Arry* fake = reinterpret_cast<const Arry*>(0x1000);
    try {
        throw ArryError(ArryErrorCode::Only1D, fake, 5);
    } catch (const AnyError& any) {
        // Catching by reference keeps the full type. Had the object been sliced to AnyError, this
        // cast would throw std::bad_cast.
        const auto& e = dynamic_cast<const ArryError&>(any);
        ArryError copy = e;
        EXPECT_EQ(copy.ErrorCode(), ArryErrorCode::Only1D);
        EXPECT_EQ(copy.Array(), fake);
        EXPECT_EQ(copy.Value(), 5);
        EXPECT_STREQ(copy.Message(), "Operation nur für 1D-Arrays zulässig");
    }
}

}  // namespace ORV_UNITY_ID
