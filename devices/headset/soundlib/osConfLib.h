#pragma once

// The headset's audio configuration library: what the program resolves with dlsym after
// loading SDK/osConfLib.so. Plain C so any build of it can stand in for another.
//
// A device record names one audio endpoint; every property call passes one by value.
// PropertyControl reads (direction 0) a property as text into `value`, or writes (direction 1)
// the 32-bit value at the start of `value` (an integer, or a 32-bit float for the scalar
// volumes). `value` and `extra` are OSCONF_VALUE_BUFFER bytes. Every call returns 0 on success.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OSCONF_VALUE_BUFFER 1024

#ifndef OSCONF_API
#define OSCONF_API
#endif

enum { OSCONF_FLOW_RENDER = 0, OSCONF_FLOW_CAPTURE = 1 };
enum { OSCONF_READ = 0, OSCONF_WRITE = 1 };
// Device types and the state of a present endpoint.
enum { OSCONF_TYPE_HEADPHONES = 1, OSCONF_TYPE_MICROPHONE = 2, OSCONF_STATE_ACTIVE = 1 };
// Feature word 1 of the capture device: the voice changer is available.
#define OSCONF_FEATURE_VOICE_CHANGER 0x20000u

typedef struct OsConfDevice {
    int32_t id;
    int32_t type;
    int32_t reserved;
    int32_t state;
} OsConfDevice;

OSCONF_API int ConfLibInit(void);
OSCONF_API int ConfLibUnInit(void);
OSCONF_API int CreateDeviceList(void);
OSCONF_API int GetDeviceCount(int flow, int* count);
OSCONF_API int GetDeviceById(int flow, int index, OsConfDevice* device);
OSCONF_API int PropertyControl(OsConfDevice device, const char* name, void* value, void* extra,
                               int direction);
OSCONF_API int RegisterCallbackFunction(void (*callback)(void* context), void* context);
OSCONF_API int ShowAsioPanel(void);
OSCONF_API int PlayTestSound(OsConfDevice device);
OSCONF_API int StopTestSound(OsConfDevice device);
OSCONF_API int CloseTestSound(OsConfDevice device);

typedef int (*ConfLibInitFn)(void);
typedef int (*ConfLibUnInitFn)(void);
typedef int (*CreateDeviceListFn)(void);
typedef int (*GetDeviceCountFn)(int, int*);
typedef int (*GetDeviceByIdFn)(int, int, OsConfDevice*);
typedef int (*PropertyControlFn)(OsConfDevice, const char*, void*, void*, int);

#ifdef __cplusplus
}
#endif
