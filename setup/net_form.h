// zv_setup's form for the network settings QUINTARA.NET (F3 on the
// configuration form): the same field editor, help and save prompt as the
// configuration form, a list of the hub's members, and a save that writes
// only settings the network reads back whole.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kNetFormFields = 9;

// The form's values: the fields (network, address, BBS, role, hub address,
// hub password, outbound, inbound, zone) and the members' addresses and
// passwords.
struct NetFormValues {
  std::array<std::string, kNetFormFields> fields;
  std::vector<std::pair<std::string, std::string>> members;
  bool Empty() const;
};

// The values of a settings file as written, read line by line however
// wrong the file is (the sysop mends it in the form).
NetFormValues NetFormFromText(std::string_view text);
// The file the values make; `fieldOfLine[n - 1]` is the field line n came
// from (0 for a member line, which the member list edits).
std::string NetFormText(const NetFormValues& values, std::vector<int>& fieldOfLine);
// The field a settings error is about: the field of its line, or for a
// missing setting the field that gives it; 0 for the members.
int NetFormFieldOfError(const std::string& error, const std::vector<int>& fieldOfLine);

// Runs the form on the installed platform until the sysop leaves it.
void RunNetworkForm();
