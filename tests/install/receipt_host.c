/* A host program in C, built with nothing but what pkg-config says of slipdrv and tollbill: prints a
 * receipt line and the test bill. Both printers are on COM1, the far end of a pseudo-terminal that this
 * program holds, so it reads back the bytes a printer would have received. */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <slipdrv/slipdrv.h>
#include <tollbill/tollbill.h>

static int failures = 0;

/* Everything written on the line until the port side closed it (or 5 s of silence). */
static size_t receive(int master, unsigned char *got, size_t size) {
    size_t n = 0;
    while (n < size) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t r = read(master, got + n, size - n);
        if (r <= 0) break; /* EIO: closed and everything read */
        n += (size_t)r;
    }
    return n;
}

static void expect(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static void show(const char *what, const unsigned char *bytes, size_t n) {
    fprintf(stderr, "%s (%zu bytes):", what, n);
    for (size_t i = 0; i < n; ++i) fprintf(stderr, " %02X", bytes[i]);
    fprintf(stderr, "\n");
}

int main(void) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == NULL) {
        perror("pseudo-terminal");
        return 1;
    }
    char ports[256];
    snprintf(ports, sizeof ports, "COM1=%s", ptsname(master));
    setenv("PRINTING_PORTS", ports, 1);

    /* The receipt printer: one line, which goes out with CR LF. */
    HANDLE port = INVALID_HANDLE_VALUE;
    expect(OpenPort("COM1", &port) == 0, "OpenPort(\"COM1\")");
    expect(PrtPrint(port, "Receipt 0042   12.00") == 0, "PrtPrint");
    expect(ClosePort(port) == 0, "ClosePort");
    unsigned char got[1024];
    size_t n = receive(master, got, sizeof got);
    static const char line[] = "Receipt 0042   12.00\r\n";
    if (n != strlen(line) || memcmp(got, line, n) != 0) {
        show("the receipt printer received", got, n);
        expect(0, "the receipt line with CR LF");
    }

    /* The bill printer, named COM1 in PrinterInfo.ini of the current directory: the preamble and 138 bytes. */
    FILE *ini = fopen("PrinterInfo.ini", "w");
    if (ini == NULL) {
        perror("PrinterInfo.ini");
        return 1;
    }
    fputs("[Printer]\nPort=COM1\n", ini);
    fclose(ini);
    expect(Printer_Init() == 0, "Printer_Init");
    Printer_Test();
    Printer_Close();
    n = receive(master, got, sizeof got);
    static const unsigned char preamble[] = {0x18, 0x1B, 0x7A, 0x01, 0x1B, 0x43, 0x15};
    if (n != sizeof preamble + 138 || memcmp(got, preamble, sizeof preamble) != 0) {
        show("the bill printer received", got, n);
        expect(0, "the test bill: the preamble and 138 bytes");
    }

    close(master);
    if (failures == 0) printf("receipt host: the receipt line and the test bill came through\n");
    return failures == 0 ? 0 : 1;
}
