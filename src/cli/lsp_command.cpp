#include "cli/lsp_command.h"

#include <fcntl.h>
#include <unistd.h>

#include "cli/commands.h"
#include "lsp/server.h"

namespace lw {

const char* LspUsage() {
  return "Usage: linewright lsp [--ini FILE]\n"
         "\n"
         "A language server for Visual Basic sources (LSP 3.17) on standard input\n"
         "and output, for editors: set the editor's language server command to\n"
         "\"linewright lsp\" (see docs/editors.md). Messages go on standard output\n"
         "only; the log goes to standard error.\n"
         "\n"
         "It offers:\n"
         "  formatting        the whole document, as 'linewright format --stdin\n"
         "                    --eol keep --assume-filename FILE' formats it, sent\n"
         "                    as small edits of blanks (line ends stay)\n"
         "  range formatting  only the lines of the range (or ranges) change, each\n"
         "                    to its line of the whole document's formatting\n"
         "  on-type formatting\n"
         "                    after a line end: the line ended and the new one; on\n"
         "                    the last letter of End If, End Sub, Next, Loop, Wend,\n"
         "                    Case, Else, End Select, End With (and the other Ends)\n"
         "  diagnostics       a warning on each line format reports a nesting\n"
         "                    error at, soon after every change\n"
         "  document symbols  Sub, Function, Property, Declare, Type, Enum and\n"
         "                    their members, form definition blocks\n"
         "  folding ranges    procedures, blocks, form definitions, runs of three\n"
         "                    or more comment lines\n"
         "\n"
         "The style is found as format finds it: the project style file\n"
         ".linewright.ini from the document's folder, then the options file\n"
         "(kavro.ini, or --ini FILE, or LINEWRIGHT_INI). Where the project style\n"
         "file sets no Indent, the editor's tab size is the indent. Linewright\n"
         "indents with spaces, also where the editor asks for tabs.\n"
         "\n"
         "Positions count UTF-16 code units, or bytes of UTF-8 when the editor\n"
         "offers that. Exit status: 0 after a shutdown request, else 1.\n";
}

int LspCommand(const std::string& ini, int inFd, std::ostream& out, std::ostream& err) {
  // A formatting reply of a long document is megabytes: a wider pipe (where
  // the output is one) takes it in fewer turns with the editor.
  ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
  lsp::ServerOptions options;
  options.styles = [ini](const std::string& folder, const StyleValues& flags, std::ostream& notes) {
    return CommandStyle(folder, flags, ini, notes);
  };
  return lsp::RunServer(inFd, out, err, options);
}

}  // namespace lw
