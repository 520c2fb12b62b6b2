// A part of a zip workbook read with an XML parser (expat), piece by piece as
// it inflates: every spelling the XML allows (blanks around '=', either
// quote, entity and numeric references) reads as its value. Names are taken
// as written, prefix and all; the checks compare their local part. No
// external entity or document type is ever loaded.
#pragma once

#include <cstdint>

#include "spreadsheet/WorkbookZip.h"

class XmlPartScan {
public:
    virtual ~XmlPartScan() = default;

    // Parses entry e of the archive, at most most inflated bytes and no
    // more than the entry declares; false
    // when the part could not be read or is no well-formed XML up to where
    // the scan stopped.
    bool Run(ZipArchiveFile& zip, const ZipEntry& e, uint64_t most);

protected:
    virtual void Start(const char* name, const char** attributes) {}
    virtual void End(const char* name) {}
    virtual void Text(const char* text, int length) {}
    // Ends the parse after the current element or text (from a handler).
    void Stop();

private:
    static void StartHandler(void* self, const char* name, const char** attributes);
    static void EndHandler(void* self, const char* name);
    static void TextHandler(void* self, const char* text, int length);

    void* parser_ = nullptr;
    bool stopped_ = false;
};

// The part of a name after its prefix ("table:table-cell" -> "table-cell").
const char* XmlLocalName(const char* name);
// The value of the attribute whose local name is localName; null when the
// element has none.
const char* XmlAttribute(const char** attributes, const char* localName);
