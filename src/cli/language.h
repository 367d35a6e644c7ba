// quorvel-cv speaks the user's language: every message and the help are written in English
// and go through Tr, which looks them up in the catalog of the language the locale names
// (gettext, text domain "quorvel-cv"); where there is none, the English stands. The
// catalogs (po/<language>.po, built into .mo files) are found at ../share/locale from the
// program, as installed and in the build tree alike. The window's own texts are not here:
// they stay Chinese.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/script/calculation.h"

namespace quorvel::cli {

// Takes the language (LC_MESSAGES) and the terminal's character set (LC_CTYPE) from the
// environment and finds the catalogs. Every other category keeps the C locale, so that
// numbers are read and written the same everywhere.
void UseTheUsersLanguage();

// `english` in the user's language. Also the mark by which xgettext finds the texts
// (xgettext --keyword=Tr --keyword=TrLater).
const char* Tr(const char* english);
// Marks a text for the catalog where Tr translates it later, at its use.
constexpr const char* TrLater(const char* english) { return english; }

// `pattern` with each "%s" replaced by the next of `values`, in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// The messages of quorvel-cv, in the user's language (UTF-8 from UTF-8 catalogs).
// A calculation that gave no fields (script::CalculationMessage words the same in Chinese).
std::string MessageFor(const script::Calculation& calculation);
// The same for a status that carries no figures (empty input, input too large).
std::string MessageFor(script::CalculationStatus status);
// A file's name as messages show it: quoted, so that an empty name, a space or a control
// character in it reads as what it is; "-" is standard input.
std::string InputDisplayName(const std::string& name);
// The engine cannot start under the process's address-space limit.
std::string EngineCannotStartMessage();

}  // namespace quorvel::cli
