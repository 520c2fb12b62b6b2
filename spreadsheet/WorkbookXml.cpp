/*
 * Runs a zip entry through expat and passes its C callbacks on to the virtual handlers Start, End
 * and Text. Run gives the parser its own this as user data, and the static handlers cast it back.
 * parser_ is set only while Run works, so Stop has no effect outside a handler.
 */
#include "spreadsheet/WorkbookXml.h"

#include <algorithm>
#include <cstring>

#include <expat.h>

bool XmlPartScan::Run(ZipArchiveFile& zip, const ZipEntry& e, uint64_t most)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    parser_ = parser;
    stopped_ = false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XmlPartScan::StartHandler, &XmlPartScan::EndHandler);
    XML_SetCharacterDataHandler(parser, &XmlPartScan::TextHandler);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    bool wellFormed = true;
    // No part is read beyond the size it declares: the declared sizes are
    // what the inflation bound summed.
    const uint64_t declared = std::min(most, e.inflated);
    const bool read = InflateZipEntry(zip.in, zip.size, e, declared, [&](const char* bytes, size_t n) {
        // A handler's Stop also makes XML_Parse fail; stopped_ tells that apart from malformed
        // XML. Either way the inflation ends.
        if (XML_Parse(parser, bytes, static_cast<int>(n), XML_FALSE) != XML_STATUS_OK) {
            wellFormed = stopped_;
            return false;
        }
        return true;
    });
    // The closing call without bytes finds a part that breaks off inside an element, also one cut
    // at declared.
    if (wellFormed && !stopped_ && XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK)
        wellFormed = false;
    XML_ParserFree(parser);
    parser_ = nullptr;
    return read && wellFormed;
}

void XmlPartScan::Stop()
{
    if (parser_ && !stopped_) {
        stopped_ = true;
        XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
    }
}

void XmlPartScan::StartHandler(void* self, const char* name, const char** attributes)
{
    static_cast<XmlPartScan*>(self)->Start(name, attributes);
}

void XmlPartScan::EndHandler(void* self, const char* name)
{
    static_cast<XmlPartScan*>(self)->End(name);
}

void XmlPartScan::TextHandler(void* self, const char* text, int length)
{
    static_cast<XmlPartScan*>(self)->Text(text, length);
}

const char* XmlLocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

const char* XmlAttribute(const char** attributes, const char* localName)
{
    // Names and values alternate up to a null name; the first match wins, whatever its prefix.
    for (const char** a = attributes; a && a[0]; a += 2)
        if (std::strcmp(XmlLocalName(a[0]), localName) == 0)
            return a[1];
    return nullptr;
}
