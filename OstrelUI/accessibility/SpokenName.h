#pragma once
// What a screen reader reads of a text shown on screen. A reader speaks every glyph by its Unicode
// name, so the marks that only guide the eye go: the "›" chevron and its kin, "✓", bullets, arrows and
// the icon font's characters (the Private Use Area); the " · " (or " — ") that joins the parts of a
// line becomes ", " ("1959 · 10 songs · 58 min" reads "1959, 10 songs, 58 min"); a middle dot inside
// a word is the word's. Blanks left over are collapsed and
// trimmed. Every accessible name of the window's items goes through it (ControlStateAccessible); the
// screen keeps its text. Pure; any thread.
#include <QString>

namespace ostrel {

QString spokenName(const QString &shown);

} // namespace ostrel
