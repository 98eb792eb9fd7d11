#pragma once
// The reading copy's own frameset page: the menu on the left, the help
// file's default topic on the right, and the menu told which page that is,
// so that its contents tree opens on it. The decoding job's frameset page
// (app/frameset.h) stays as it is; this one is written beside it.
//
// Pure functions but for FindDefaultTopic, which reads the help file; a
// reader is used by one thread at a time.

#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

class HelpFileReader;

// The reading copy's frameset page, in the output folder of its job.
inline constexpr std::string_view kReadingPageName = "___view.html";

// The page a help viewer opens first: the default topic of "#SYSTEM", else
// the one of the default window of "#WINDOWS" (storage/sitemap_files.h), as
// a link relative to the base folder with the stored letter case
// ("html/Intro.htm", "a.htm#part"), in the system code page. A name counts
// only when the help file holds it (letter case aside); empty when neither
// does.
std::string FindDefaultTopic(HelpFileReader& reader);

// The stored path that `name` means among `files` (the reader's list,
// "\html\Intro.htm"), as a link relative to the base folder: the same name
// first, else the one that differs only in letter case. A "file.chm::/x"
// form counts by what follows "::"; a fragment ("#part") stays on the link.
// Empty when no file is meant.
std::string TopicLink(std::string_view name, const std::vector<std::string>& files);

// The frameset page for a help file of this title and base name that opens
// on topic_link (TopicLink's form; empty: the right frame starts empty).
std::string FormatReadingFrameset(const std::string& title, const std::string& base_name,
                                  const std::string& topic_link);

}  // namespace tarvolin
