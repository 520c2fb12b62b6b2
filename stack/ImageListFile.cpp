// Writing the image-list text file: the version header, the description,
// the settings and sections, and one line per entry in the order of the
// entry numbers with the alignment the user sees (corrections in pixels and
// degrees) and, for polynomial transforms, the transform and star values.
#include "stack/ImageListFile.h"

#include <cstdio>

#include "data/AsciiFile.h"
#include "stack/ImageList.h"

const ImageListFileKey ImageListFileKeys[30] = {
    {0, "##Tavrin_Image_List_Version_1_0"},
    {1, "##Tavrin_Image_List_Version_1_1"},
    {2, "#Comment="},
    {3, "#Num_Images="},
    {4, "#Is_Active="},
    {5, "#Master_Index="},
    {6, "#PixelResolution="},
    {7, "#Dark_Intensity_Limit="},
    {8, "#Dark_Difference_Limit="},
    {9, "#Image_Format="},
    {10, "#StackOptions="},
    {11, "#StackScaling="},
    {12, "#ZeroOffset="},
    {13, "#RangeFirst="},
    {14, "#RangeLast="},
    {15, "#VarianceClipHigh="},
    {16, "#VarianceClipLow="},
    {17, "#MixLimitLow="},
    {18, "#MixLimitHigh="},
    {19, "#MixWeight="},
    {20, "#NormalGain="},
    {21, "#SelectLimit="},
    {22, "#Sub_Field_0_X="},
    {23, "#Sub_Field_0_Y="},
    {24, "#Sub_Field_1_X="},
    {25, "#Sub_Field_1_Y="},
    {26, "#Sub_Field_2_X="},
    {27, "#Sub_Field_2_Y="},
    {28, "#SigmaKappa="},
    {29, "#VarianceClipHighValue="},
};

const char* const kImageListImportCaption = "Dateiliste importieren:";

namespace {

constexpr double kFileDegree = 0.017453292519943295;

void Line(std::string& out, const char* key, const std::string& value)
{
    out += key;
    out += value;
    out += "\r\n";
}

std::string Int(int64_t v)
{
    return std::to_string(v);
}

std::string Real(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.8g", v);
    return text;
}

// One number of an entry line, after the separator unless it is the first.
void Number(std::string& out, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, ", %G", v);
    out += text;
}

void Section(std::string& out, int index, const SubFieldRange axes[2])
{
    for (int a = 0; a < 2; ++a) {
        const SubFieldRange& r = axes[a];
        std::string value = Int(static_cast<int32_t>(r.start)) + ", " + Int(static_cast<int32_t>(r.count)) + ", " +
                            Int(static_cast<int32_t>(r.step));
        Line(out, ImageListFileKeys[22 + 2 * index + a].text, value);
    }
}

void Description(std::string& out, const std::string& text)
{
    // CR LF, LF CR, a lone CR and a lone LF each end one line.
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            Line(out, "#Comment=", line);
            line.clear();
            char other = c == '\r' ? '\n' : '\r';
            i += (i + 1 < text.size() && text[i + 1] == other) ? 2 : 1;
            continue;
        }
        line += c;
        ++i;
    }
    if (!line.empty() || text.empty() || (text.back() != '\r' && text.back() != '\n'))
        Line(out, "#Comment=", line);
}

}  // namespace

std::string FormatImageListText(const ImageList& list, const ImageListFileSettings& settings)
{
    std::string out = std::string(ImageListFileKeys[1].text) + "\r\n";
    Description(out, settings.Description);
    const bool sigma = list.StackOptions != kStackOptionsUnset && (list.StackOptions & StackOptSigmaClip);
    Line(out, "#Num_Images=", Int(list.Count()));
    Line(out, "#Is_Active=", Int(list.Is_Active ? 1 : 0));
    Line(out, "#Master_Index=", Int(list.GetMasterNumber()));
    // 16-bit words are written unsigned (a negative value is never taken by a
    // reader); only the unset option word stays -1.
    Line(out, "#PixelResolution=", Int(static_cast<uint16_t>(settings.PixelResolution)));
    Line(out, "#Dark_Intensity_Limit=", Int(list.Dark_Intensity_Limit));
    Line(out, "#Dark_Difference_Limit=", Int(list.Dark_Difference_Limit));
    Line(out, "#Image_Format=", Int(settings.FormatWord & 0xFF));
    Line(out, "#StackOptions=", list.StackOptions == kStackOptionsUnset ? "-1" : Int(list.StackOptions));
    Line(out, "#StackScaling=", Int(list.StackScaling));
    Line(out, "#ZeroOffset=", Int(list.ZeroOffset));
    Line(out, "#RangeFirst=", Int(list.RangeFirst));
    Line(out, "#RangeLast=", Int(list.RangeLast));
    Line(out, "#VarianceClipHigh=", sigma ? Int(list.SigmaKappa) : Int(list.VarianceClipHigh));
    Line(out, "#VarianceClipLow=", Int(list.VarianceClipLow));
    Line(out, "#MixLimitLow=", Int(list.MixLimitLow));
    Line(out, "#MixLimitHigh=", Int(list.MixLimitHigh));
    Line(out, "#MixWeight=", Real(list.MixWeight));
    Line(out, "#NormalGain=", Real(list.NormalGain));
    Line(out, "#SelectLimit=", Real(list.SelectLimit));
    // The key above carries only one of kappa and the upper deviation limit,
    // and a negative limit is skipped by readers: both travel in keys of
    // their own as well.
    Line(out, "#SigmaKappa=", Int(list.SigmaKappa));
    Line(out, "#VarianceClipHighValue=", Int(list.VarianceClipHigh));
    Section(out, 0, list.Sections[0]);
    Section(out, 1, list.Sections[1]);
    if (settings.HasSection2)
        Section(out, 2, settings.Section2);
    out += "#Rows=11: Imagefile, Frameindex, X, Y, Angle, Scaling, Aspect, Preamp, Format, Select, Mismatch\r\n";
    for (int32_t n = 0; n < list.Count(); ++n) {
        int32_t p = list.FindByNumber(n);
        if (p < 0)
            continue;
        const ImageListEntry e = list.GetEntry(p);
        out += "\"" + list.Name(p) + "\"";
        Number(out, e.Frameindex);
        Number(out, -e.X / 256.0f);
        Number(out, -e.Y / 256.0f);
        Number(out, -e.Angle / kFileDegree);
        Number(out, e.Scaling);
        Number(out, e.Aspect);
        Number(out, e.Preamp);
        Number(out, e.Format);
        Number(out, static_cast<int16_t>(e.Select));
        Number(out, e.Mismatch / 256.0);
        if (e.Trans.order >= 1 && e.Trans.nr > 2) {
            const TRANS& t = e.Trans;
            const double vector[23] = {double(t.order), t.A, t.B, t.C, t.D, t.E, t.F, t.G, t.H,
                                       t.I, t.J, t.K, t.L, t.M, t.N, t.O, t.P,
                                       double(t.nr), double(t.nm), double(t.id), t.sig, t.sx, t.sy};
            for (double v : vector)
                Number(out, v);
            const double stars[7] = {double(e.N), double(e.Nsub), e.FWHM, e.Ex, e.phi, e.Chi2, e.Drift};
            for (double v : stars)
                Number(out, v);
        }
        out += "\r\n";
    }
    return out;
}

const char* ExportImageList(const std::string& path, const ImageList& list, const ImageListFileSettings& settings)
{
    const std::string text = FormatImageListText(list, settings);
    AsciiFile file;
    if (const char* error = file.OpenWrite(path.c_str(), 1))
        return error;
    const char* error = file.WriteText(text.c_str());
    const char* closeError = file.Close(error == nullptr);
    return error ? error : closeError;
}
