// QScintilla's editor base class, included the one way this project can: its header spells
// out Qt's keywords `signals` and `slots`, which the project turns off (QT_NO_KEYWORDS).
#pragma once

#include <QtGlobal>

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintillabase.h>
#undef slots
#undef signals
