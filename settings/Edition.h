// What makes the shared code this edition: the product's names, registry key,
// ini file and version text, and the rewriting of messages that name the
// parent product.
#pragma once

#include <string>

const char* GetProductName();    // "Orvanex"
const char* GetAppClassName();   // "OrvanexApp"
const char* GetVersionText();    // "Version 0.9.6 (64-Bit)"
const char* GetProductKey();     // "Software\Morwent\Orvanex"
const char* GetIniName();        // "Orvanex.ini"
const char* GetParentName();     // "Quelmo"
// "In Orvanex sind keine Optik-Funktionen verfügbar!"
const char* GetOpticsUnavailableText();

// The text to show after the parent name is rewritten: text points either at
// the given text or at buffer, which holds the rewritten copy.
struct ParentNameResult {
    std::string buffer;
    const char* text = nullptr;
};

// True when text holds the parent product's name (case matters): then every
// occurrence is replaced by the product name in result.buffer and result.text
// points to it; otherwise result.text is text (null text: false).
bool ReplaceParentName(const char* text, ParentNameResult& result);

// Rewrites text itself when it holds the parent name.
void ReplaceParentNameInPlace(std::string& text);
