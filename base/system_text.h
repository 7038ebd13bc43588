#pragma once

// How this system's own programs expect a text file of settings to be written.
namespace orindel {

enum class SystemTextEncoding {
  kUtf8,         // Linux: UTF-8
  kAnsiOrUtf16,  // Windows: the ANSI code page (932 here), or UTF-16LE with a byte-order mark
};

SystemTextEncoding SettingsTextEncoding();

}  // namespace orindel
