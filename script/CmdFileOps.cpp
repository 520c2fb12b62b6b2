// File built-ins: loading and saving data sets through the client's import
// and export (its set port) and windows through their document port, texts read into and
// written from string variables through the host's text service, and the
// modified mark and file name of an object.
#include "script/CmdFileOps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/NewStr.h"
#include "data/DocumentWindowPort.h"
#include "data/FileNames.h"
#include "data/TextImportSettings.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdFileArgs.h"
#include "script/CmdHostRequests.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"
#include "spreadsheet/SheetRequest.h"

namespace {

// Shared by OPENTXT and OPENXLS for a call without any argument, which must be caught before
// args[0] is touched.
const char kTargetText[] = "Diese Funktion benötigt mindestens einen Zielparameter!";

// The object's own default extension: data sets, plots, fits, optics.
const char* ObjectExtension(const CmdValue& object)
{
    switch (object.Kind()) {
    case CmdValueKind::DataSet:
        return "xdf";
    case CmdValueKind::Plot:
        return "dgm";
    case CmdValueKind::Fit:
        return "fmo";
    case CmdValueKind::Optics:
        return "trd";
    default:
        return nullptr;
    }
}

// The operation (with the port and the set's index) on the set a target
// addresses; 0 when the client refused to make a missing set.
template <class Operation>
int32_t OnTarget(const CmdSetTarget& target, Operation operation)
{
    if (!target.addressed)
        return 0;
    // The index is handed over together with the port, so an operation needs no lookup of its own.
    // Its answer is narrowed to int32_t; a 0 from the operation looks the same to the caller as
    // the 0 for a target that was not addressed.
    return CmdOnSets([&](SetPort& sets) { return static_cast<int32_t>(operation(sets, target.index)); });
}

// The operation on the data set a handle names (a missing one first made by
// the client unless checkOnly).
template <class Operation>
int32_t OnDataSet(CmdValue& set, bool checkOnly, Operation operation)
{
    return OnTarget(CmdDataSetTarget(set, checkOnly), operation);
}

// A handle of another kind than a window fails with the wrong-type text.
void CheckWindowHandle(const CmdValue& handle)
{
    // This relies on the order of CmdValueKind: the window kinds must stay in one run from
    // DataView to ImageWindow. A window kind added outside that run would be refused here.
    CmdFailWrongType(handle.Kind() < CmdValueKind::DataView || handle.Kind() > CmdValueKind::ImageWindow);
}

// A document operation of the window a handle names; 0 from a window that
// keeps no document (a data view, an optics window) or has gone.
template <class Operation>
int32_t OnDocument(const CmdValue& window, Operation operation)
{
    // The port is looked up anew for each call and not kept, since a script can still hold the
    // handle of a window that has gone.
    DocumentWindowPort* port = CmdDocumentPortOf(window);
    return port ? CmdDocumentCall(*port, [&] { return operation(*port); }) : 0;
}

// OPEN and OPENTXT on a variable that is no handle: the host reads the file
// (or asks the pipe) into the variable.
void OpenText(CmdValue& result, CmdValue* args, int32_t count, int32_t subCode, const std::string& name)
{
    // The callers must make sure that there is a first argument. The target is checked before the
    // host is asked, so an unsuitable variable fails without the file being read or the pipe being
    // used. The two integers start as 0 and -1, and an omitted argument leaves its default in
    // place.
    CmdValue& target = args[0];
    CmdCheckStringTarget(target);
    int32_t range[2] = {0, -1};
    CmdArgOptInt(CmdArgAt(args, count, 2), &range[0]);
    CmdArgOptInt(CmdArgAt(args, count, 3), &range[1]);
    result.SetNumber(CmdReadTextInto(target, subCode, name, range));
}

// The first argument decides the path: no handle means reading text into a variable, a data set
// goes to the set port, and any other handle goes to the document port of its window. Only the
// text form takes a fourth argument, so the handle forms insist that it is omitted.
void Open(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (!object.IsHandleKind()) {
        OpenText(result, args, count, CMD_TEXT_READ_BYTES, CmdFileNameArg(args, count, 1, "txt"));
        return;
    }
    CmdArgAt(args, count, 3).CheckOmitted();
    // The default extension follows the kind of the handle, for example "xdf" for a data set. A
    // kind without one passes null, and the name stays as given.
    const std::string name = CmdFileNameArg(args, count, 1, ObjectExtension(object));
    int32_t record = 0;
    CmdArgOptInt(CmdArgAt(args, count, 2), &record);
    if (object.Kind() == CmdValueKind::DataSet) {
        result.SetNumber(OnDataSet(object, false, [&](SetPort& s, int32_t n) { return s.Open(n, name, record); }));
        return;
    }
    const DocumentOpenForm form{name, record};
    result.SetNumber(OnDocument(object, [&](DocumentWindowPort& port) { return port.OpenDocument(form); }));
}

// The row for this function sets no fixed argument limit, so the counts are checked here: at least
// one, at most 4 for a variable and at most 10 for a handle. The name is formed first because
// IsPipeName on it chooses between asking a pipe and reading lines of a file. The settings start
// from the user's defaults and each given argument replaces or extends one of them.
void OpenTxt(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 1, kTargetText);
    CmdValue& object = args[0];
    // Pipe names keep their form: AddDefaultExtension leaves them alone.
    const std::string name = CmdFileNameArg(args, count, 1, "txt");
    const bool pipe = IsPipeName(name);
    if (!object.IsHandleKind()) {
        CmdFailTooMany(count > 4);
        OpenText(result, args, count, pipe ? CMD_TEXT_ASK_PIPE : CMD_TEXT_READ_LINES, name);
        return;
    }
    CmdFailTooMany(count > 10);
    TextImportSettings settings(GetDefaultTextImportOptions());
    // The number of arguments decides, not whether they are given: a third argument that is
    // present but omitted still sends the settings record, then holding the defaults.
    const bool withRecord = count > 2;
    if (withRecord) {
        // The kFixed bit is always added to a comment-line count from the script. The OR is done
        // unsigned so that a negative count keeps its bit pattern.
        if (CmdArgGiven(args, count, 2))
            settings.commentLines = static_cast<int32_t>(uint32_t(CmdArgInt(args[2])) | TextImportSettings::kFixed);
        CmdArgOptInt(CmdArgAt(args, count, 3), &settings.layout);
        // Given flags are only added to the default ones; a script cannot clear a default flag
        // this way.
        if (CmdArgGiven(args, count, 4))
            settings.flags |= static_cast<uint32_t>(CmdArgInt(args[4]));
        CmdArgOptInt(CmdArgAt(args, count, 5), &settings.x);
        CmdArgOptInt(CmdArgAt(args, count, 6), &settings.y);
        CmdArgOptInt(CmdArgAt(args, count, 7), &settings.z);
        // The sign is kept, so -1000 to 1000 pass and -1001 fails. Both limits are compared
        // directly, which spares taking an absolute value.
        if (CmdArgGiven(args, count, 8)) {
            const int32_t v = CmdArgInt(args[8]);
            // INT32_MIN (NaN, out of range) has no absolute value of its own.
            CmdFailIf(v < -1000 || v > 1000, "Zu viele Datensätze verlangt!");
            settings.ordinateSets = v;
        }
        if (CmdArgGiven(args, count, 9)) {
            const std::string decimal = CmdArgString(args[9]);
            // Only the first byte counts, and it is stored negated: "," (44) becomes -44. The cast
            // to signed char gives the same result where plain char is unsigned. An empty string
            // leaves the default.
            if (!decimal.empty())
                settings.decimal = static_cast<int8_t>(-static_cast<signed char>(decimal[0]));
        }
    }
    // Null tells the receiver that the script gave no settings. The pointer refers to a local
    // record and is good only during the call below.
    TextImportSettings* options = withRecord ? &settings : nullptr;
    if (object.Kind() == CmdValueKind::DataSet) {
        result.SetNumber(OnDataSet(object, false, [&](SetPort& s, int32_t n) { return s.OpenText(n, name, options); }));
        return;
    }
    result.SetNumber(OnDocument(object, [&](DocumentWindowPort& port) { return port.OpenDocumentText(name, options); }));
}

// Collects the number format from the optional arguments and hands it to the set port. As in
// OPENTXT, the argument count is checked here, and the format is passed only when more than two
// arguments are present; otherwise the port gets null.
void OpenBin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 1, "Diese Funktion benötigt mindestens ein Handle!");
    CmdFailTooMany(count > 8);
    const std::string name = CmdFileNameArg(args, count, 1, nullptr);
    BinImportFormat record;
    const bool withRecord = count > 2;
    if (withRecord) {
        int32_t type = record.elements.type;
        CmdArgOptInt(args[2], &type);
        // The type is limited before the dialog mark is applied: 0 becomes 1 and 12 becomes 8.
        type = std::clamp(type, 1, 8);
        int32_t dialog = 0;
        CmdArgOptInt(CmdArgAt(args, count, 7), &dialog);
        // A dialog argument of -1 is stored in the type itself as its complement: type 3 becomes
        // -4. Since the type lies in 1 to 8, the marked values lie in -9 to -2 and cannot be
        // mistaken for plain ones; a second complement gives the type back.
        record.elements.type = dialog == -1 ? ~type : type;
        CmdArgOptInt(CmdArgAt(args, count, 3), &record.elements.count);
        CmdArgOptInt(CmdArgAt(args, count, 4), &record.elements.offset);
        CmdArgOptInt(CmdArgAt(args, count, 5), &record.elements.gap);
        // The column is read into a 32-bit variable and limited before it is narrowed. Narrowing
        // first would turn 70000 into 4464, while this order gives 2 like any other value that is
        // too large.
        int32_t column = record.target;
        CmdArgOptInt(CmdArgAt(args, count, 6), &column);
        record.target = static_cast<int16_t>(std::clamp(column, 0, 2));
    }
    if (args[0].Kind() == CmdValueKind::DataSet) {
        const BinImportFormat* format = withRecord ? &record : nullptr;
        result.SetNumber(OnDataSet(args[0], false, [&](SetPort& s, int32_t n) { return s.OpenBinary(n, name, format); }));
        return;
    }
    // No window reads binary files.
    CheckWindowHandle(args[0]);
    result.SetNumber(0);
}

// Fills one SheetRequest from the arguments and sends it through the set port, for a data set as
// well as for an array. Everything that can fail on a wrong target is checked before the port is
// called.
void OpenXls(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 1, kTargetText);
    CmdFailTooMany(count > 9);
    CmdValue& target = args[0];
    const std::string name = CmdFileNameArg(args, count, 1, "xls");
    SheetRequest sheet;
    // An array target goes with set 0.
    CmdSetTarget set{0, true};
    if (target.Kind() == CmdValueKind::DataSet) {
        // The client makes a missing set first, so the index in the request and the one given to
        // OpenSheet are the same.
        set = CmdDataSetTarget(target, false);
        sheet.targetSet = set.index;
    } else {
        // The order matters: other handles are refused first, then a plain variable is turned into
        // an array, and only then must the target be an array with storage. The request borrows
        // that array's pointer, so the target must not be changed before OpenSheet has returned.
        CmdFailWrongType(target.IsHandleKind());
        if (target.IsVariable(true))
            CmdMakeArrayVar(target);
        CmdFailWrongType(!target.IsArrayKind() || !target.ArrayPtr());
        sheet.targetArray = target.ArrayPtr();
    }
    // A string picks the sheet by its name, any other value by its number. When the argument is
    // omitted the request keeps its own defaults.
    if (CmdArgGiven(args, count, 2)) {
        if (args[2].IsStringKind())
            sheet.sheetName.Assign(CmdArgString(args[2]).c_str());
        else
            sheet.sheetNumber = CmdArgInt(args[2]);
    }
    // The flags go through a signed copy because CmdArgOptInt fills an int32_t. The copy starts
    // with the request's defaults, which survive an omitted argument.
    int32_t flags = static_cast<int32_t>(sheet.flags);
    CmdArgOptInt(CmdArgAt(args, count, 3), &flags);
    sheet.flags = static_cast<uint32_t>(flags);
    CmdArgOptInt(CmdArgAt(args, count, 4), &sheet.columnCount);
    CmdArgOptInt(CmdArgAt(args, count, 5), &sheet.rowCount);
    CmdArgOptInt(CmdArgAt(args, count, 6), &sheet.firstColumn);
    CmdArgOptInt(CmdArgAt(args, count, 7), &sheet.firstRow);
    // The request only points to this text, so it must live until OpenSheet has returned.
    NewStr text;
    const bool withText = CmdArgGiven(args, count, 8);
    // The variable for the text is checked before the sheet is read, so an unsuitable one fails
    // without any data having been changed.
    if (withText) {
        CmdCheckStringTarget(args[8]);
        sheet.textOutput = &text;
    }
    // Without a target set the X and Y bits are cleared and the Z bit is set. This has to come
    // after the script's flags were taken over, or they could undo it.
    if (sheet.targetSet < 0)
        sheet.flags = (sheet.flags & ~uint32_t(SheetFillX | SheetFillY)) | SheetFillZ;
    const int32_t status = OnTarget(set, [&](SetPort& s, int32_t n) { return s.OpenSheet(n, name, sheet); });
    // The variable is written only on a status other than 0; after a failure it keeps its old
    // content. A text without a buffer is stored as an empty string.
    if (withText && status != 0)
        CmdMakeStringVar(args[8], text.Text() ? text.Text() : "");
    result.SetNumber(status);
}

// The handle's kind sets the defaults and the argument rules before anything is read. An image
// window starts with a = 1, accepts b and gets no default extension. Other targets start with a =
// 0, must omit b and get "bmp".
void OpenImg(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    const bool image = object.Kind() == CmdValueKind::ImageWindow;
    int32_t pair[2] = {image ? 1 : 0, 0};
    CmdArgOptInt(CmdArgAt(args, count, 2), &pair[0]);
    if (image)
        CmdArgOptInt(CmdArgAt(args, count, 3), &pair[1]);
    else
        CmdArgAt(args, count, 3).CheckOmitted();
    const std::string name = CmdFileNameArg(args, count, 1, image ? nullptr : "bmp");
    if (object.Kind() == CmdValueKind::DataSet) {
        // A data set takes only the first number, whereas the document form below carries both.
        result.SetNumber(OnDataSet(object, false, [&](SetPort& s, int32_t n) { return s.OpenImage(n, name, pair[0]); }));
        return;
    }
    const DocumentImageForm form{name, pair[0], static_cast<uint32_t>(pair[1])};
    result.SetNumber(OnDocument(object, [&](DocumentWindowPort& port) { return port.OpenDocumentImage(form); }));
}

// Packs two arguments into one word: the mode in the low 8 bits, the flag above them. Mode 1 with
// flag 0 gives 1; with both omitted, mode 0 and flag 1 give 256. A mode beyond 255 loses its upper
// bits, so 256 acts as 0. The shift is done unsigned because the flag may be negative. The
// positions are parameters since SAVEAS has a file name in front of the mode and SAVE has not.
uint32_t ModeWord(CmdValue* args, int32_t count, int32_t modeAt, int32_t flagAt)
{
    int32_t mode = 0;
    int32_t flag = 1;
    CmdArgOptInt(CmdArgAt(args, count, modeAt), &mode);
    CmdArgOptInt(CmdArgAt(args, count, flagAt), &flag);
    return (uint32_t(flag) << 8) | (uint32_t(mode) & 255u);
}

// Saves under the name the object already has, which the ports recognise by the null name pointer;
// SAVEAS passes a real name through the same calls. The set is looked up with checkOnly, as saving
// should not make a new one. Any status other than 0 is turned into 1.
void Save(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (object.Kind() == CmdValueKind::DataSet) {
        const CmdSetTarget set = CmdDataSetTarget(object, true);
        const uint32_t word = ModeWord(args, count, 1, 2);
        result.SetNumber(OnTarget(set, [&](SetPort& s, int32_t n) { return s.Save(n, nullptr, word); }) != 0);
        return;
    }
    // Plain values and handles of other kinds stop here with the wrong-type text. Without this
    // check OnDocument would have to deal with them.
    CheckWindowHandle(object);
    const DocumentSaveForm form{nullptr, (ModeWord(args, count, 1, 2))};
    result.SetNumber(OnDocument(object, [&](DocumentWindowPort& port) { return port.SaveDocument(form); }) != 0);
}

// A string as the first argument is content to be written, not an object, so it is dealt with
// first and goes to the host's text service. It takes only three arguments, and a pipe name
// switches from saving a file to writing to the pipe. Data sets and windows share the word built
// by ModeWord, here from the arguments after the file name.
void SaveAs(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    if (object.IsStringKind()) {
        CmdArgAt(args, count, 3).CheckOmitted();
        const std::string text = CmdArgString(object);
        const std::string name = CmdFileNameArg(args, count, 1, "txt");
        const bool pipe = IsPipeName(name);
        int32_t mode = 0;
        CmdArgOptInt(CmdArgAt(args, count, 2), &mode);
        const int32_t code = pipe ? CMD_TEXT_WRITE_PIPE : CMD_TEXT_SAVE;
        // The text is passed by its C pointer and therefore ends at its first zero byte. Only the
        // low 8 bits of the mode are used, as in ModeWord.
        const int32_t status =
            CmdOnHost([&](CmdHost& host) { return host.WriteText(code, name, text.c_str(), mode & 0xFF); });
        result.SetNumber(status != 0);
        return;
    }
    const std::string name = CmdFileNameArg(args, count, 1, ObjectExtension(object));
    if (object.Kind() == CmdValueKind::DataSet) {
        const CmdSetTarget set = CmdDataSetTarget(object, false);
        const uint32_t word = ModeWord(args, count, 2, 3);
        result.SetNumber(OnTarget(set, [&](SetPort& s, int32_t n) { return s.Save(n, &name, word); }) != 0);
        return;
    }
    CheckWindowHandle(object);
    // The form holds a pointer to the local name, which must outlive the SaveDocument call.
    const DocumentSaveForm form{&name, (ModeWord(args, count, 2, 3))};
    result.SetNumber(OnDocument(object, [&](DocumentWindowPort& port) { return port.SaveDocument(form); }) != 0);
}

// Gathers the name, three numbers and up to three separators for the set port. The set is checked
// first and not made when missing, so a bad handle fails before the other arguments are read.
void SaveTxt(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const CmdSetTarget set = CmdDataSetTarget(args[0], true);
    const std::string name = CmdFileNameArg(args, count, 1, "txt");
    // Arguments 3 to 5 of the call; the loop leaves 0, 0 and 3 where one is omitted.
    int32_t abc[3] = {0, 0, 3};
    for (int i = 0; i < 3; ++i)
        CmdArgOptInt(CmdArgAt(args, count, 2 + i), &abc[i]);
    // These strings own the characters that names points to. They are declared outside the loop
    // and must not be changed once their pointer has been taken, or the export would read from a
    // stale buffer.
    std::string separators[3] = {" ", "", ""};
    CmdTextExportNames names;
    names.name = name.c_str();
    for (int i = 0; i < 3; ++i) {
        // An omitted first separator becomes a blank, an omitted second or third one becomes null.
        // A separator given as an empty string is different: it is passed as a pointer to an empty
        // text.
        if (!CmdArgGiven(args, count, 5 + i)) {
            names.separators[i] = i == 0 ? separators[0].c_str() : nullptr;
            continue;
        }
        separators[i] = CmdArgString(args[5 + i]);
        // The escapes are converted before c_str() is taken, since changing the string can move
        // its buffer.
        CmdConvertEscapes(separators[i], false);
        names.separators[i] = separators[i].c_str();
    }
    result.SetNumber(OnTarget(set, [&](SetPort& s, int32_t n) {
                         return s.SaveText(n, names, abc[0], static_cast<uint32_t>(abc[1]), abc[2]);
                     }) != 0);
}

// The set is looked up with checkOnly, so an index without a set, as DS(99) in the example of this
// function's row, stops the program instead of making a set.
void SaveXls(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const CmdSetTarget set = CmdDataSetTarget(args[0], true);
    const std::string name = CmdFileNameArg(args, count, 1, "xls");
    int32_t ab0[3] = {0, -1, 0};
    CmdArgOptInt(CmdArgAt(args, count, 2), &ab0[0]);
    CmdArgOptInt(CmdArgAt(args, count, 3), &ab0[1]);
    // The receiver picks its dialog mode from a table indexed by a; a
    // negative a takes the mode of 3 and above.
    if (ab0[0] < 0)
        ab0[0] = 3;
    result.SetNumber(OnTarget(set, [&](SetPort& s, int32_t n) { return s.SaveSheet(n, name, ab0[0]); }) != 0);
}

// Serves image windows and data sets; any other first argument fails with the wrong-type text
// before the name is formed. For an image window the set target stays a default one that no later
// step uses.
void SaveImg(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const bool image = args[0].Kind() == CmdValueKind::ImageWindow;
    ImageWindowPort* port = image ? CmdImagePortOf(args[0]) : nullptr;
    CmdFailWrongType(!image && args[0].Kind() != CmdValueKind::DataSet);
    const CmdSetTarget set = image ? CmdSetTarget{} : CmdDataSetTarget(args[0], true);
    const std::string name = CmdFileNameArg(args, count, 1, "bmp");
    ImageSaveForm options;
    // All three numbers go to an image window. A data set gets only the first, which decides what
    // happens when the file exists.
    for (int i = 0; i < 3; ++i)
        CmdArgOptInt(CmdArgAt(args, count, 2 + i), &options.values[i]);
    if (image) {
        result.SetNumber(ImageWindowAnswer(port, [&](ImageWindowPort& p) { return p.SaveImage(name, options); }) != 0);
        return;
    }
    result.SetNumber(OnTarget(set, [&](SetPort& s, int32_t n) { return s.SaveImage(n, name, options.values[0]); }) != 0);
}

// Without a flag the object is marked as changed; any flag other than 0 counts as 1. The answer is
// the mark before the call, so a script can restore it later. A window without a document answers
// 0, just like one that was unmarked.
void SetDirty(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t flag = 1;
    CmdArgOptInt(CmdArgAt(args, count, 1), &flag);
    if (args[0].Kind() == CmdValueKind::DataSet) {
        result.SetNumber(OnDataSet(args[0], false, [&](SetPort& s, int32_t n) { return s.MarkModified(n, flag != 0); }));
        return;
    }
    result.SetNumber(OnDocument(args[0], [&](DocumentWindowPort& port) { return port.SetModified(flag != 0) ? 1 : 0; }));
}

// The last comparison brings every answer to 0 or 1. A window that keeps no document counts as
// unchanged.
void IsDirty(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    if (args[0].Kind() == CmdValueKind::DataSet) {
        result.SetNumber(OnDataSet(args[0], false, [](SetPort& s, int32_t n) { return s.IsModified(n); }) != 0);
        return;
    }
    result.SetNumber(OnDocument(args[0], [](DocumentWindowPort& port) { return port.IsModified() ? 1 : 0; }) != 0);
}

// The port fills the name and reports separately whether it is the object's own file name. With
// kind 0 a name that is not its own is withheld and the script gets an empty string; with another
// kind it gets whatever the port has filled in.
void GetFileName(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t kind = 0;
    CmdArgOptInt(CmdArgAt(args, count, 1), &kind);
    if (args[0].Kind() != CmdValueKind::DataSet) {
        std::string name;
        const int32_t named = OnDocument(args[0], [&](DocumentWindowPort& port) { return port.DocumentFileName(name); });
        result.SetStringCopy(named != 0 || kind != 0 ? name.c_str() : "");
        return;
    }
    // The set's own file name, or with kind not 0 also the import name.
    std::string name;
    const CmdSetTarget set = CmdDataSetTarget(args[0], false);
    const int32_t own = OnTarget(set, [&](SetPort& s, int32_t n) { return s.FileName(n, name) ? 1 : 0; });
    // A set that was not addressed gives an empty string whatever kind says, because its name was
    // never asked for.
    const bool wanted = set.addressed && (own != 0 || kind != 0);
    result.SetStringCopy(wanted ? name.c_str() : "");
}

// An omitted name is passed on as an empty string. Unlike the load and save functions this one
// adds no default extension, so the name is handed over exactly as the script wrote it.
void SetFileName(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string name = CmdArgGiven(args, count, 1) ? CmdArgString(args[1]) : std::string();
    if (args[0].Kind() == CmdValueKind::DataSet) {
        result.SetNumber(OnDataSet(args[0], false, [&](SetPort& s, int32_t n) { return s.SetFileName(n, name); }));
        return;
    }
    result.SetNumber(OnDocument(args[0], [&](DocumentWindowPort& port) { return port.SetDocumentFileName(name); }));
}

// The functions of the rows with -2 check their argument count themselves and do so before they
// use args[0]. The other functions read args[0] unchecked and depend on the caller for it. A new
// row has to follow one of these two ways.
constexpr CmdRowSpec kFileOpRows[] = {
    {"OPEN", 4, 2, Open,
     {"object, file, [a], [b]",
      "reads a document file into the window or data set (a project, a fit, a data file); the status",
      "HANDLE D; D = CREATE(); PRINT(D.OPEN(\"/gibt/es/nicht.qdt\")); D.REMOVE()",
      "0 [/gibt/es/nicht.qdt :  Pfad/Datei nicht gefunden]"}},
    {"OPENBIN", -2, 2, OpenBin,
     {"ds, file, [type], [count], [offset], [gap], [column], [dialog]",
      "reads binary numbers of a file into a data set; the status",
      "HANDLE D; D = CREATE(); PRINT(D.OPENBIN(\"/gibt/es/nicht.bin\")); D.REMOVE()",
      "0 [/gibt/es/nicht.bin :  Pfad/Datei nicht gefunden]"}},
    {"OPENTXT", -2, 2, OpenTxt,
     {"ds, file, ...",
      "reads a text file of numbers into data sets; the status",
      "HANDLE D; D = CREATE(); PRINT(D.OPENTXT(\"/gibt/es/nicht.txt\")); D.REMOVE()",
      "0 [/gibt/es/nicht.txt :  Pfad/Datei nicht gefunden]"}},
    {"OPENXLS", -2, 2, OpenXls,
     {"ds, file, ...",
      "reads a sheet of a workbook into data sets; the status",
      "HANDLE D; D = CREATE(); PRINT(D.OPENXLS(\"/gibt/es/nicht.xlsx\")); D.REMOVE()",
      "0 [/gibt/es/nicht.xlsx :  Pfad/Datei nicht gefunden]"}},
    {"OPENIMG", 4, 2, OpenImg,
     {"target, file, [a], [b]",
      "reads a picture file into an image window (frame a) or a data set; the status (0 when it could not be read)",
      "HANDLE D; D = CREATE(); PRINT(D.OPENIMG(\"/gibt/es/nicht.png\")); D.REMOVE()",
      "0 [/gibt/es/nicht.png :  Pfad/Datei nicht gefunden]"}},
    {"SAVE", 3, 2, Save,
     {"object, [mode], [flag]",
      "saves the window's document under its name (one without a name asks for it; cancelled in the example); 1 when saved",
      "HANDLE P; P = PLOT(); P.SETDIRTY(0); PRINT(P.SAVE()); P.CLOSE()",
      "0"}},
    {"SAVEAS", 4, 2, SaveAs,
     {"object, file, [mode], [flag]",
      "saves a data set (an xdf file) or a fit window's fit under the name, with mode and flag as SAVE takes them (for a set, mode 1 replaces a file of that name; flag 1, the default, first asks for the set's comment, 0 does not); a text given as object is written into a text file (\".txt\" added); a plot window cannot be saved so and answers 0; 1 when saved",
      "HANDLE D; D = CREATE(); X(D) = VECTOR(0, 1, 2); Y(D) = VECTOR(3.5, 4, 4.5); PRINT(D.SAVEAS(\"/tmp/messung.xdf\", 1, 0)); D.REMOVE()",
      "1"}},
    {"SAVETXT", 8, 2, SaveTxt,
     {"ds, file, [a], [b], [c], [separator], [separator], [separator]",
      "writes data sets into a text file; 1 when saved",
      "PRINT(DS(1).SAVETXT(\"/gibt/es/nicht/a.txt\"))",
      "0 [Daten nicht geeignet zum Schreiben in Zeilen- oder Spaltenanordnung!]"}},
    {"SAVEXLS", 4, 2, SaveXls,
     {"ds, file, [a], [b]",
      "writes the data set into a workbook through the office's Calc; 1 when saved (a build without the "
      "office refuses with \"Kann Excel oder OpenOffice/Calc nicht aktivieren!\"); a set that does not exist "
      "stops the program",
      "PRINT(DS(99).SAVEXLS(\"messung.xlsx\"))",
      "Ungültiger Datensatzindex! in Zeile: PRINT(DS(99).SAVEXLS(\"messung.xlsx\"))"}},
    {"SAVEIMG", 5, 2, SaveImg,
     {"object, file, [a], [b], [c]",
      "writes an image window's picture or a data set as a picture file (for a data set, a = 1 overwrites an existing file, 2 numbers the new name, 0 asks which); 1 when saved",
      "PRINT(DS(1).SAVEIMG(\"/gibt/es/nicht/a.png\"))",
      "0 [/gibt/es/nicht/a.png :  Fehler beim Schreiben der Bitmap!]"}},
    {"SETDIRTY", 2, 2, SetDirty,
     {"object, flag",
      "marks the document changed (1) or saved (0); the mark before",
      "HANDLE P; P = PLOT(); P.SETDIRTY(1); PRINT(P.SETDIRTY(0)); P.CLOSE()",
      "1"}},
    {"ISDIRTY", 1, 2, IsDirty,
     {"object",
      "1 when the document has unsaved changes, else 0",
      "HANDLE P; P = PLOT(); P.SETDIRTY(0); PRINT(P.ISDIRTY()); P.CLOSE()",
      "0"}},
    {"GETFILENAME", 2, 2, GetFileName,
     {"object, [kind]",
      "the name of the document's file; empty while it was neither loaded nor saved, unless kind is 1",
      "HANDLE F; F = FIT(); PRINT(LEN(F.GETFILENAME())); F.SETDIRTY(0); F.CLOSE()",
      "0"}},
    {"SETFILENAME", 2, 2, SetFileName,
     {"object, name",
      "gives the document a file name for the next SAVE; the status",
      "HANDLE F; F = FIT(); F.SETFILENAME(\"/tmp/kurve.fit\"); PRINT(FILENAME(F.GETFILENAME(1), 3)); F.SETDIRTY(0); F.CLOSE()",
      "kurve.fit"}},
};

}  // namespace

// The table is a constant with static storage, so it remains valid for as long as the program
// runs.
CmdRowList CmdFileOpRows()
{
    return kFileOpRows;
}
