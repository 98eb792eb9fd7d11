#pragma once
// Escaping of text that goes into generated pages.
//
// Pure functions on byte strings in a code page; they keep no state and may
// be called from any thread.

#include <string>
#include <string_view>

namespace tarvolin {

// Escapes text for the inside of a double-quoted JavaScript string literal
// that stands in an inline <script> element. The literal evaluates to the
// text itself: backslash and double quote get a backslash, CR and LF become
// \r and \n, and every '<' becomes \x3C, so that no text can close the script
// element (or open a nested "<!--" / "<script" that would keep it open).
// Nothing else changes; in particular there is no HTML escaping, because the
// menu script writes names as HTML, as the contents file meant them.
//
// text is in code_page. In a double-byte code page a backslash byte that is
// the second byte of a valid two-byte character is part of that character and
// stays as it is; all other bytes are handled one by one.
std::string EscapeJsString(std::string_view text, unsigned code_page);
// The same, appended to out.
void AppendJsString(std::string& out, std::string_view text, unsigned code_page);

// Escapes text for an HTML element's text or a double-quoted attribute value:
// & < > " become &amp; &lt; &gt; &quot;. Safe for every ASCII-compatible code
// page (no trail byte of a double-byte character is one of these bytes).
std::string EscapeHtmlText(std::string_view text);

}  // namespace tarvolin
