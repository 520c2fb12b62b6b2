// The answer to an information item the command language asks of an image
// window: a text or a number. The image document gives it, the image
// window's port passes it on, the built-in turns it into a value.
#pragma once

#include <string>

struct ScriptInfoAnswer {
    bool isText = false;
    std::string text;
    double number = 0.0;
    bool numberToo = false; // a text that also sets the number (to -1)
};
