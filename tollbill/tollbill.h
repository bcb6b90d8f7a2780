/* libtollbill: prints toll-station bills on the printer named in PrinterInfo.ini.
 *
 * Call Printer_Init once (it reads section "Printer", key "Port" of PrinterInfo.ini in
 * the current directory), then Print_Bill per bill, RePrint_Bill for the last bill
 * again, Printer_Test for the fixed test bill, Printer_Close at the end. One call at a
 * time. Texts are zero-terminated GBK (or ASCII) bytes. */
#ifndef TOLLBILL_TOLLBILL_H
#define TOLLBILL_TOLLBILL_H

#if defined(__GNUC__)
#define TOLLBILL_API __attribute__((visibility("default")))
#else
#define TOLLBILL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the port name was read and the printer is ready, -1 when not. */
TOLLBILL_API int Printer_Init(void);

/* Releases the printer; later calls do nothing until the next Printer_Init. */
TOLLBILL_API void Printer_Close(void);

/* Prints the fixed test bill. */
TOLLBILL_API void Printer_Test(void);

/* Prints one bill: 0 when printed, 1 when not (also before Printer_Init, and for an
 * amount below 1, which prints nothing). nVehicleClass is 0 .. 15. */
TOLLBILL_API int Print_Bill(const char* pszStation1, const char* pszStation2, int nVehicleClass, const char* pszCode,
                            int nAmount, const char* pszRemark);

/* Prints the last bill again with the current time: 0 when printed, 1 when not. */
TOLLBILL_API int RePrint_Bill(void);

#ifdef __cplusplus
}
#endif

#endif
