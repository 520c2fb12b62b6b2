// The weights as the weight dialog edits them: a copy in the shape of the
// fit data, filled by a rule, from another array or by a formula over FX, FY
// and FW, and the question to ask before they become the window's
// individual weights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"

class CmdContext;
class FitDocument;

class FitWeightEdit {
public:
    static constexpr const char* kShapeMismatch = "Die Form der Daten passt nicht zu den Fit-Daten!";
    static constexpr const char* kQuestionCaption = "Fitgewichte übernehmen:";

    // A copy of the window's weights when they have the data's shape, else
    // 1.0 in the data's shape.
    explicit FitWeightEdit(FitDocument& doc);

    double* Values();
    uint32_t Count() const;
    const Arry& Edited() const { return edited_; }

    // rule 0: all 1.0; 1: 1/|y|; 2: exp(-|y|), from the fit data.
    void Fill(int rule);
    // The values of an array of the edited weights' shape; false otherwise.
    bool TakeFrom(const Arry& source);
    // Evaluates the formula with the columns FX, FY and FW (copies of the
    // data and of the edited weights) as the context's argument; its result
    // replaces the edited weights. Null, or the error text.
    const char* Compute(const char* formula, CmdContext& context);

    // The question to ask before accepting, or null.
    const char* AcceptQuestion() const;
    // The choice becomes the window's (3: the edited weights as individual
    // weights, else the weight mode of that index).
    void Accept(int choice);

    // The formula text kept for the program's run.
    static std::string& Formula();

private:
    FitDocument& doc_;
    Arry edited_;
    // The window's individual weights when the dialog began: their storage
    // and the section they showed.
    bool shared_ = false;
    const void* sharedData_ = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> sharedSection_;
    std::string error_;
};
