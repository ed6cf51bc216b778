/*
 * Fills a caller's command with the request of a storage job: after a reset, the word and type go
 * straight into the job element, and the callback adds its own elements inside the nested storage
 * element.
 */
#include "scanbox/box_job.h"

#include "scanbox/scan_box_protocol.h"

namespace scanbox {

void BuildBoxJob(const HttpXmlApiTable& api, HXMLCMD command, const char* word, int operation,
                 const std::function<void(HXMLCMD)>& fill) {
  if (!command) return;
  api.HttpXmlCmdReset(command);
  api.HttpXmlCmdAddParam(command, "version", "2");
  // Kept with the command so that SendBoxCommand can read it back as the 16-bit operation of its
  // USB escape.
  api.HttpXmlCmdSetUserValue(command, operation);
  if (!api.HttpXmlCmdBeginElement(command, kJob)) return;
  api.HttpXmlCmdAddElement(command, kCommand, word);
  api.HttpXmlCmdAddElement(command, kType, "STORAGE");
  if (api.HttpXmlCmdBeginElement(command, kParam)) {
    if (api.HttpXmlCmdBeginElement(command, kStorage)) {
      fill(command);
      api.HttpXmlCmdEndElement(command);
    }
    api.HttpXmlCmdEndElement(command);
  }
  api.HttpXmlCmdEndElement(command);
}

}  // namespace scanbox
