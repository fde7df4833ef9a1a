#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace qiro::bidi {

// Marks that only steer the bidirectional algorithm; none of them is drawn.
inline constexpr char16_t kLeftToRightMark = u'\u200E';
inline constexpr char16_t kRightToLeftMark = u'\u200F';
inline constexpr char16_t kFirstStrongIsolate = u'\u2068';
inline constexpr char16_t kPopDirectionalIsolate = u'\u2069';

// `run` as an isolate: it is laid out in the direction of its own first strong letter, and
// neither its digits and punctuation nor those of its neighbours are reordered across its ends.
[[nodiscard]] QString isolate(const QString &run);

// The non-empty runs, each isolated, with `separator` between them, in a line that reads in
// `direction`: the first run stands at that direction's start, whatever script each run is in.
// A line without runs is empty.
[[nodiscard]] QString joinIsolated(const QStringList &runs, const QString &separator,
                                   Qt::LayoutDirection direction);

// The paragraphs of a text, in order: it is cut at every paragraph break (CR LF, LF, CR, NEL,
// U+2029), so that each paragraph can take the direction of its own first strong letter. Blank
// paragraphs are left out; a paragraph keeps its text as it was otherwise.
[[nodiscard]] QStringList paragraphs(const QString &text);

} // namespace qiro::bidi
