# Writes the manual page velmorra.6 from the executable's own --help text, so
# the page never drifts from the options. Run as:
#   cmake -DVELMORRA=<exe> -DOUT=<file> -DVERSION=<v> -P ManPage.cmake
execute_process(COMMAND ${VELMORRA} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "velmorra --help exited with ${result}")
endif()
# roff treats a leading dot or quote and backslashes specially.
string(REPLACE "\\" "\\\\" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" [[\1\\&\2]] help "${help}")
string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE ${OUT}
".TH VELMORRA 6 \"${today}\" \"Velmorra ${VERSION}\" \"Games\"\n"
".SH NAME\nvelmorra \\- a day of a mother who is also a police officer\n"
".SH SYNOPSIS\n.B velmorra\n[\\fIoptions\\fR]\n.br\n.B velmorra check\n[\\fIPATH\\fR ...]\n"
".SH DESCRIPTION\nVelmorra is a single-player 3D game played in two modes, police and family, "
"fifteen levels each. Without options it opens a window at the boot scene.\n"
".SH OPTIONS\n.nf\n${help}.fi\n"
".SH FILES\n.TP\n.I ~/.local/share/velmorra\nthe settings store, the log and the analytics journal (see \\fB--data-dir\\fR)\n"
".TP\n.I PREFIX/share/velmorra/assets\nthe game's scenes, models, sounds and textures\n")
