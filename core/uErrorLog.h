#pragma once
#include <cstdint>
#include <string>

// The error log "Error.log" in the data folder and the debug channel to an external viewer.
namespace selv {

std::string LogFileName();
// Size rotation, banner and a copy of the options file; once, first thing at start.
void LogStartup();
// Appends one line (opened, written, flushed and closed each time). Never throws: when the log
// cannot be written, the line goes to standard error.
void LogLine(const std::string& text) noexcept;
void LogAndTell(const std::string& text) noexcept;
void DebugMessage(const std::string& text);
void SendToViewer(const std::string& text);
// For a failed (negative) result code: logs and sends its text.
void CheckResult(int32_t code);
std::string D3DErrorText(int32_t code);
// The simple message box: the text, an OK button, the application title.
void ShowMsg(const std::string& text);

extern const char* const ApplicationTitle;  // "Selvanoth"
inline constexpr int ViewerCodePage = 1252;  // code page of text shown in boxes

constexpr int64_t kLogRotateSize = 204800;

}  // namespace selv
