/* libslipdrv: a receipt printer on a serial (COM) or parallel (LPT) port, driven with
 * ESC/POS commands. Every function answers 0 when done and -1 on failure.
 *
 *   HANDLE port;
 *   if (OpenPort("COM1", &port) == 0) {
 *       PrtInitDevice(port);
 *       PrtPrint(port, "Hello");
 *       PrtCut(port);
 *       ClosePort(port);
 *   }
 *
 * A HANDLE is a value that OpenPort issued; a handle it did not issue, or one already
 * closed, makes every call on it fail (ClosePort of it answers 0 and closes nothing).
 * Texts and file names are 8-bit (GBK) strings, sent as they are. Callers make one call
 * at a time and keep one port open at a time. Port names come from the environment
 * (PRINTING_PORTS, or the file PRINTING_PORTS_FILE names, /etc/printing/ports by default)
 * and the daily log goes to PRINTING_LOG_DIR ($HOME/logfile by default): see the README.
 */
#ifndef SLIPDRV_SLIPDRV_H
#define SLIPDRV_SLIPDRV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *HANDLE;
#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

#define SLIPDRV_API __attribute__((visibility("default")))

/* Port and status. */
SLIPDRV_API int OpenPort(const char *pcPortName, HANDLE *phPort);
SLIPDRV_API int ClosePort(HANDLE hPort);
/* Status: 3 ready, 1 busy or paper out (serial: no answer), 11 cover open,
 * 12 recoverable error, 13 cutter error, 19 error. */
SLIPDRV_API int PrtState(HANDLE hPort, int *pStatus);

/* Text and format. */
SLIPDRV_API int PrtInitDevice(HANDLE hPort);
SLIPDRV_API int PrtSetLeft(HANDLE hPort, int left);
SLIPDRV_API int PrtPrint(HANDLE hPort, const char *text);
SLIPDRV_API int PrtPrintLine(HANDLE hPort, const char *text);
SLIPDRV_API int PrtSetBold(HANDLE hPort, int n);
SLIPDRV_API int PrtSetLineHeight(HANDLE hPort, float height);
SLIPDRV_API int PrtSetUnderLine(HANDLE hPort, int n);
SLIPDRV_API int PrtFeed(HANDLE hPort);
SLIPDRV_API int PrtCut(HANDLE hPort);
SLIPDRV_API int PrtSetFontSize(HANDLE hPort, int width, int height);
SLIPDRV_API int PrtCricu(HANDLE hPort, int n);
SLIPDRV_API int PrtPrintFile(HANDLE hPort, const char *fileName);

/* Graphics. */
SLIPDRV_API int PrtPrintBmp(HANDLE hPort, const char *FilePath, int m);
SLIPDRV_API int PrtCODE(HANDLE hPort, int hri, int height, int width, int type, const char *data, int length);

#ifdef __cplusplus
}
#endif

#endif
