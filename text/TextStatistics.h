#pragma once
// How long the book text is: characters as the window counts them (a line
// break is CR LF, two characters) and the minutes it takes to listen to.

#include <QString>
#include <QStringView>

namespace textstats {

// Characters taken as one minute of listening when the voice's own speed
// is not known.
constexpr int kCharactersPerMinute = 850;

// text uses '\n' for a line break; each counts as two characters.
qint64 characterCount(QStringView text);
// Whole minutes, the rest dropped; charactersPerSecond is the voice's at
// the rate chosen (speech/SpeechEngine.h), 0 or less for not known.
int listeningMinutes(qint64 characters, double charactersPerSecond = 0);

// "Символов N" and "Примерное время звучания, мин M".
QString charactersCaption(qint64 characters);
QString minutesCaption(int minutes);

} // namespace textstats
