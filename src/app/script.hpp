#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/util/result.hpp"

namespace caseroll {

// One line of an input script.
struct ScriptCommand {
    enum class Kind {
        Press,
        Type,
        Wait,
        Frames,
        Screenshot,
        ScreenshotOf,
        Quit,
        Call,
        PrintDrop,
        PrintRect,
        PrintText,
        SetPref,
        WaitShown,
        WaitHidden,
        WaitText,
        PressIfShown
    };
    Kind kind = Kind::Quit;
    int line = 0;
    std::string name;  // control name, operation or path
    std::string arg;   // option index, text or operation argument
    bool hasArg = false;
    double seconds = 0;
    long frames = 0;
};

// Reads a script, one command a line:
//   press NAME [ARG]    press the shown control NAME; ARG picks option ARG of a dropdown
//   press-if-shown NAME press NAME when it is shown, else go on (an offer that may be up)
//   type NAME TEXT      set the text of the text input NAME
//   wait SECONDS        run frames for that long at the target rate
//   frames N            run N frames
//   screenshot PATH [ELEMENT]
//                       save the frame as a PNG (1920 x 1080), or only ELEMENT's subtree
//   screenshot-of PATH ELEMENT
//                       save ELEMENT's subtree as a PNG the size of its rectangle
//   call OP [ARG]       run an operation ("CaseScript.caseBttnRew 1")
//   print-drop          print the drop on display as one JSON line
//   print-rect NAME     print an element's screen rectangle as one JSON line
//   print-text NAME     print the text an element shows as one JSON line
//   set-pref KEY VALUE  store a whole number (or else a text) under a preference key
//   wait-shown NAME [SECONDS]
//   wait-hidden NAME [SECONDS]
//                       run frames at the target rate until NAME is shown (hidden), at most
//                       SECONDS (60) of real time; for steps that wait on the network
//   wait-text NAME TEXT run frames the same way until the text NAME shows contains TEXT
//   quit                stop here
// Blank lines and lines starting with # are skipped; a name with spaces goes in double quotes.
// Errors name the line.
Result<std::vector<ScriptCommand>> parseScript(std::string_view text);

}  // namespace caseroll
