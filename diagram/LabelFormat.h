// Label formats: literal rich text with fields that turn the values of a
// point (its coordinates as their axes show them, its index, its error
// values, or an expression over them) into text. Parse checks a format and
// bounds its output; LabelFactory formats the current point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;
class Axis;
class Diagram;
class LabelSet;

namespace LabelFormat {

enum Flags : int32_t {
    LF_Literal = 1,
    LF_Number = 2,   // a floating or date field
    LF_AxisStyle = 4,
    LF_Index = 8,
};

// The default letters: every coordinate in both cases. A leading "-"
// switches signed mode on (error values as sources).
constexpr const char* kAllLetters = "xXyYzZ";

// An upper bound of the formatted length, or -1 with the German message
// in message.
int32_t Parse(int32_t& flags, std::string& message, const char* format, const char* allowed = kAllLetters);

}  // namespace LabelFormat

struct LabelCoordinate {
    const Axis* axis = nullptr;
    double value = 0;   // as the axis shows it (display units; decades on log axes)
};

class LabelFactory {
public:
    static constexpr int kMaxCoordinates = 3;

    explicit LabelFactory(const Diagram* diagram = nullptr) : diagram_(diagram) {}
    virtual ~LabelFactory() = default;

    // Sets the allowed letters (as for Parse); false when the format fails
    // its check, with the message as output.
    bool Prepare(int32_t& flags, const char* format, const char* allowed = LabelFormat::kAllLetters);
    // Coordinate i := the axis value at relative position t, as its axis shows it.
    void SetValue(int i, double relative);
    void SetAxisValue(int i, double axisValue);
    // Formats the label (up to "%|") for the current point into Output().
    const std::string& Format(const char* format, bool signedMode);
    const std::string& Output() const { return output_; }

    // The plus (+) or minus (-) error value of coordinate i, in axis units
    // (without display factor and offset) or as shown: 0 unless a subclass
    // knows the curve's extra data.
    virtual double GetErrorValue(int i, bool axisUnits, char sign);

    LabelCoordinate coords[kMaxCoordinates];
    // Digits of "%!" labels prepared once per axis (null: worked out per label).
    const LabelSet* labelSets[kMaxCoordinates] = {};
    int count = 2;
    int32_t pointIndex[2] = {0, 0};
    const Arry* arrays[3] = {};   // X, Y, Z for expressions

private:
    double Shown(int i) const;
    double Raw(int i) const;
    bool IsLog(int i) const;
    int CoordinateOf(char letter) const;
    int LastCoordinate() const;
    void AppendNumber(const char* directive, int type, int caret, double value, int coord, bool logMode);
    bool Substitute(const char* begin, const char* end, bool signedMode, std::string& out, int& lastCoord,
                    bool& lastLower);

    const Diagram* diagram_;
    std::string allowed_ = LabelFormat::kAllLetters;
    std::string output_;
};

// The parts of a label format separated by "%|" (at least one).
std::vector<std::string> SplitLabelParts(const std::string& format);
