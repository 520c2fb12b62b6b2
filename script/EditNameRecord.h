// The name record an editor stores in a project behind its text: the custom
// title and the file name it was taken from, as ":title:name" with "::" for
// a ':' inside the title, or the name alone without a title.
#pragma once

#include <string>

std::string EncodeEditName(const std::string& title, const std::string& name);
void DecodeEditName(const std::string& text, std::string& title, std::string& name);
