/*
 * Appends lines to the log file, sends debug texts to a separate viewer program and turns Direct3D
 * result codes into readable text. Every log line ends in AppendLines and every debug text in
 * SendToViewer, and each of these has its own fallback: standard error for the log, a message box
 * for the viewer. LogAndTell and CheckResult use both channels, the log first. Nothing is kept
 * open between calls: the path is put together from Dir and LogName each time, so a change of
 * either sends later lines to another file.
 */
#include "core/uErrorLog.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "core/uUtils.h"
#include "platform/gfx/Types.h"
#include "platform/win/Sys.h"

namespace selv {

const char* const ApplicationTitle = "Selvanoth";

std::string LogFileName() { return Dir + "\\" + LogName; }

// A log that cannot be written loses nothing: the lines go to standard error instead.
static void AppendLines(const std::vector<std::string>& lines) {
  if (AppendTextLines(LogFileName(), lines)) return;
  // The text is passed as an argument and not as the format, so a percent sign in a logged line is
  // printed as it stands.
  for (const std::string& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
}

// Must run before other lines are logged, since it may delete the log and so would take them with
// it.
void LogStartup() {
  std::string log = LogFileName();
  // The old log is deleted, not renamed, and the limit is exclusive: 204800 bytes stay, 204801 go.
  // The size is tested only here, so the log may grow past the limit during a run.
  if (FileExists(log) && FileSize64(log) > kLogRotateSize) DeleteFileGame(log);
  // Five rows of 64 asterisks mark a new start; the same vector then takes the options copy, so
  // that all of it goes out in one append.
  std::vector<std::string> lines(5, std::string(64, '*'));
  std::string opt = Dir + "\\Options.txt";
  // Read as it stands: the options reader names a byte-order mark once, in its place below.
  std::string optBytes;
  std::vector<std::string> optLines;
  // A missing or unreadable options file only leaves its block out; the banner is still written.
  if (FileExists(opt) && ReadWholeFile(opt, optBytes)) {
    optLines = SplitTextLines(optBytes);
    lines.push_back("****-----------------------Options.txt----------------------****");
    lines.insert(lines.end(), optLines.begin(), optLines.end());
    lines.push_back("****--------------------------------------------------------****");
    lines.push_back("");
  }
  AppendLines(lines);
}

void LogLine(const std::string& text) noexcept { AppendLines({text}); }

// The log line is written before the viewer is tried, because that second step may start a program
// or put up a box.
void LogAndTell(const std::string& text) noexcept {
  LogLine(text);
  DebugMessage(text);
}

void DebugMessage(const std::string& text) {
  // With n = 51 the text "Hi" is sent as "!51#Hi".
  int32_t n = Random(std::numeric_limits<int32_t>::max());  // tags the message for the viewer
  SendToViewer("!" + IntToText(n) + "#" + text);
}

// Tries at most twice. A failed first send is taken to mean that the viewer is not running, so it
// is started and the same text is sent again.
void SendToViewer(const std::string& text) {
  // One datagram: the text and its terminating zero.
  if (plat::ViewerSend(text.c_str(), text.size() + 1)) return;
  // The result of the start is not looked at: the second send shows whether the viewer can be
  // reached.
  plat::StartProgram("ReceiveMessage.exe");
  if (plat::ViewerSend(text.c_str(), text.size() + 1)) return;
  // Reached only when both sends failed. The box names the program and not the text, which is
  // dropped here.
  ShowMsg("Program not found: \"ReceiveMessage.exe\"");
}

// Direct3D results carry failure in the sign bit, so zero and positive codes return without a
// trace.
void CheckResult(int32_t code) {
  if (code >= 0) return;
  std::string t = D3DErrorText(code);
  LogLine(t);
  DebugMessage(t);
}

// Each case value has to differ from the others, or the switch does not compile. The literals are
// copied into the returned string, so the caller owns its text.
std::string D3DErrorText(int32_t code) {
  namespace gfx = plat::gfx;
  switch (code) {
    case gfx::OK: return "No error occurred.";
    case gfx::ERR_FAIL: return "An undetermined error occurred inside the Direct3D subsystem.";
    case gfx::ERR_OUTOFMEMORY: return "Direct3D could not allocate sufficient memory to complete the call.";
    case gfx::ERR_INVALIDARG: return "An invalid parameter was passed to the returning function";
    case gfx::ERR_OUTOFVIDEOMEMORY: return "Direct3D does not have enough display memory to perform the operation.";
    case gfx::ERR_WRONGTEXTUREFORMAT: return "The pixel format of the texture surface is not valid.";
    case gfx::ERR_UNSUPPORTEDCOLOROPERATION: return "The device does not support a specified texture-blending operation for color values.";
    case gfx::ERR_UNSUPPORTEDCOLORARG: return "The device does not support a specified texture-blending argument for color values.";
    case gfx::ERR_UNSUPPORTEDALPHAOPERATION: return "The device does not support a specified texture-blending operation for the alpha channel.";
    case gfx::ERR_UNSUPPORTEDALPHAARG: return "The device does not support a specified texture-blending argument for the alpha channel.";
    case gfx::ERR_TOOMANYOPERATIONS: return "The application is requesting more texture-filtering operations than the device";
    case gfx::ERR_CONFLICTINGTEXTUREFILTER: return "The current texture filters cannot be used together.";
    case gfx::ERR_UNSUPPORTEDFACTORVALUE: return "The device does not support the specified texture factor value.";
    case gfx::ERR_CONFLICTINGRENDERSTATE: return "The currently set render states cannot be used together.";
    case gfx::ERR_UNSUPPORTEDTEXTUREFILTER: return "The device does not support the specified texture filter.";
    case gfx::ERR_CONFLICTINGTEXTUREPALETTE:
      return "The current textures cannot be used simultaneously. This generally occurs when a multitexture device "
             "requires that all palletized textures simultaneously enabled also share the same palette.";
    case gfx::ERR_DRIVERINTERNALERROR: return "Internal driver error.";
    case gfx::ERR_NOTFOUND: return "The requested item was not found.";
    case gfx::ERR_MOREDATA: return "There is more data available than the specified buffer size can hold.";
    case gfx::ERR_DEVICELOST: return "The device is lost and cannot be restored at the current time, so rendering is not possible.";
    case gfx::ERR_DEVICENOTRESET: return "The device cannot be reset.";
    case gfx::ERR_NOTAVAILABLE: return "This device does not support the queried technique.";
    case gfx::ERR_INVALIDDEVICE: return "The requested device type is not valid.";
    case gfx::ERR_INVALIDCALL: return "The method call is invalid. For example, a method's parameter may have an invalid value.";
    // Every code without a case of its own ends here, whatever its sign.
    default: return "Unrecognized Error";
  }
}

void ShowMsg(const std::string& text) {
  // The text is read as bytes of code page 1252 and converted for the box; a text that is UTF-8
  // already would have its non-ASCII letters garbled. The title is plain ASCII and needs no
  // conversion.
  plat::MessageBox(ApplicationTitle, plat::CodePageToUtf8(text, ViewerCodePage), plat::BoxIcon::None);
}

}  // namespace selv
