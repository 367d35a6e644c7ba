// Texts across the border between the program and Qt: the program's Texts are GBK bytes,
// Qt's strings are UTF-16, the input box holds UTF-8, and the definitions of windows are
// written in UTF-8. Every conversion of the window layer goes through here; the code page
// itself is codepage's.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "desktop/platform/window/window.h"

namespace quorvel::window::detail {

QString QStringFromText(const Text& text);
QString QStringFromUtf8(std::string_view utf8);
Text TextFromQString(const QString& text);

// Text from outside, as a paste or a drop brings it into the input box, in UTF-8: the
// core's rule for text from outside (text/outside_text.h), the same one the command line
// applies to its input, so a pasted LF starts a new line as it does in a file.
QByteArray PastedTextUtf8(const QString& text);

// A Text written into the input box: GBK to UTF-8, with every line break as CR LF, the only
// line break the box holds (text::WithCrLfLineBreaks).
std::string InputBoxUtf8FromText(const Text& text);

// The whole content of the input box, UTF-8 with CR LF line breaks, as the program reads
// it: GBK, with a no-break space read as a space. Text that is all ASCII is already what
// the program reads and is copied as it is.
Text TextFromInputBoxUtf8(std::string_view utf8);

}  // namespace quorvel::window::detail
