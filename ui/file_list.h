// Filling a file list box with the entries of a directory that carry given extensions.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class wxListBox;

// Empties list, then appends, in the directory's listing order, every entry name of dir
// (files and directories alike, "." and ".." excepted) that is longer than one of extensions
// and ends with it in any letter case. Each entry gets a "Processing: <name>" line in log.
// Named pipes, devices and sockets are left out, each with a line "Left out <name>: <reason>"
// in log: reading them could wait or go on for ever. Returns -1, leaving the list empty, when
// the directory cannot be opened.
int FillFileList(wxListBox& list, const std::string& dir,
                 const std::vector<std::string>& extensions, std::FILE* log);

// The list's items (all of them, or the selected ones in list order) as program text.
void CollectFileList(const wxListBox& list, bool selectedonly, std::vector<std::string>& names);
