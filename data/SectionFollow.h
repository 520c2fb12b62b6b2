// The arrays of a set that follow the section of its primary array: the
// second array (Z of a grid, else Y) and the third (Z of a 3-D list) take the
// same range of the dimension that belongs to the primary array. When one of
// them is too short for it, the user decides whether the primary array is
// cut to that length; otherwise the set keeps arrays of different lengths.
#pragma once

#include <cstdint>

#include "base/ArryDim.h"

class QuelmoData;

class SectionQuestions {
public:
    virtual ~SectionQuestions() = default;
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
};

// The ranges of the first dimensions that follow X (or Y of a grid).
struct SectionSnapshot {
    ArryDim dims[3][2];
};
SectionSnapshot TakeSection(const QuelmoData& set);

// primaryY: the primary array is Y of a grid (else X). Call once the primary
// array's range is set. True when any range differs from the snapshot.
bool FollowSection(QuelmoData& set, bool primaryY, const SectionSnapshot& before, SectionQuestions& questions);

inline constexpr const char kSectionCaption[] = "Datensatzausschnitt ändern:";
inline constexpr const char kSecondShorter[] =
    "Die maximale Größe des zweiten Feldes ist kleiner als Zielgröße!\n\nSoll der Ausschnitt für das erste Feld auf "
    "diese geringere Größe reduziert werden?\n\n (Andernfalls kann der Datensatz nicht mehr als 2D/3D behandelt "
    "werden!)";
inline constexpr const char kThirdShorter[] =
    "Die maximale Größe des 3. Feldes ist kleiner als Zielgröße!\n\nSoll der Ausschnitt für die ersten beiden "
    "Felder auf diese geringere Größe reduziert werden?\n\n (Andernfalls kann der Datensatz nicht mehr als "
    "3D-Linie behandelt werden!)";
