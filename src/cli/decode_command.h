#pragma once
// The decoding run: "[-menu] chm_文件 [目标路径]".

#include <string>
#include <vector>

namespace tarvolin::cli {

// Decodes the help file named by the parameters into the target folder and
// returns the exit status: 0 every file written, 1 some entries failed or
// the job failed, 2 wrong arguments or a help file that cannot be opened,
// 130, 143 or 129 stopped by Ctrl-C, SIGTERM or SIGHUP. Parameters that the
// run ignores, and a target folder that cannot be created, are warned
// about on standard error.
int RunDecode(const std::vector<std::string>& params);

}  // namespace tarvolin::cli
