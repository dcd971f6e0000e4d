#pragma once

// Internal steps of the chip driver, shared between its parts (and reached by
// its tests, which check state a caller cannot see).

#include "ftd2xx/devext.h"

namespace Ftd2xx {

// Library start-up and device acceptance.
int my_init();
void my_fini();
bool libraryInitialised();
int LibLock();
void LibUnlock();
DevExt* AddDevice();
void RemoveDevice(DevExt* device);
void UnlinkDevice(DevExt* device);
int IsDeviceValid(FT_HANDLE handle);
DevExt* FindDevice(uint32_t position);
int local_check_device(uint32_t vendor, uint32_t product);
int DeviceMatch(uint32_t vendor, uint32_t product);
void GetDeviceConfigSettings(DevExt* device);
uint32_t versionNumberToHex(int major, int minor, int build);
void ResetAttachedList();
// File name the identifier plug-in is looked up by, through the system's library search only.
const char* pluginLibraryName();

// Device families, from bcdDevice.
uint32_t GetDeviceType(const UsbDeviceDescriptor& desc);
bool isMultiInterface(uint16_t bcdDevice);
bool hasFeatureSet(const DevExt* device);
bool isHighClock(uint16_t bcdDevice);

// Receive path.
void* reader_thread(void* arg);
void* processor_thread(void* arg);
int InRequest(DevExt* device, uint32_t slot);
void ProcessBulkInData(DevExt* device, const unsigned char* data, uint32_t length);
void UpdateDeadmanTimeout(DevExt* device);
uint32_t RequestReadData(DevExt* device, uint32_t length, void* buffer, uint32_t* count);
void ProcessReadConditionFlag(DevExt* device);
void CancelReadRequest(DevExt* device);
bool deviceAlive(DevExt* device);

// Transmit path.
uint32_t FT_WriteSingleThread(DevExt* device, void* buffer, uint32_t length, uint32_t* count);
uint32_t FT_WriteMultiThread(DevExt* device, void* buffer, uint32_t length, uint32_t* count);
void* write_thread(void* arg);

// Control requests.
FT_STATUS FT_VendorRequest(uint8_t request, uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                           uint8_t requestType, DevExt* device);
FT_STATUS ResetDevice(DevExt* device);
FT_STATUS Purge(DevExt* device, uint32_t mask);
FT_STATUS GetModemStatus(DevExt* device);
FT_STATUS SetBaudRate(DevExt* device, uint32_t baud);
FT_STATUS SetLineControl(DevExt* device, uint8_t stopBits, uint8_t parity, uint8_t wordLength);
FT_STATUS SetBreak(DevExt* device, uint16_t bit);
FT_STATUS SetFlowControl(DevExt* device, uint16_t mode, uint8_t xon, uint8_t xoff);
FT_STATUS SetModemLine(DevExt* device, uint16_t value);
FT_STATUS SetChars(DevExt* device, uint8_t eventChar, uint8_t eventOn, uint8_t errorChar, uint8_t errorOn);
FT_STATUS SetLatencyTimer(DevExt* device, uint8_t ms);
FT_STATUS GetLatencyTimer(DevExt* device, uint8_t* ms);

// Baud rate divisors. The Calc functions give 1 on success, 0 when the next
// integer divisor is meant, -1 when no divisor reaches the rate.
int FT_CalcDivisor(uint32_t baud, uint16_t* divisor, uint16_t* index, int featureSet);
uint32_t FT_CalcBaudRate(uint16_t divisor, uint16_t index, int featureSet);
int FT_GetDivisor(uint32_t baud, uint16_t* divisor, uint16_t* index, uint32_t* actual, uint16_t* errorPercent,
                  int* direction, int featureSet);
int FT_CalcDivisorHi(uint32_t baud, uint16_t* divisor, uint16_t* index);
uint32_t FT_CalcBaudRateHi(uint16_t divisor, uint16_t index);
int FT_GetDivisorHi(uint32_t baud, uint16_t* divisor, uint16_t* index, uint32_t* actual, uint16_t* errorPercent,
                    int* direction);

// Serial-port style state.
FT_STATUS SetState(DevExt* device);

// Bounded copy that always leaves a terminated string.
void copyText(char* dest, size_t size, const char* src);
// Reads an ASCII string descriptor of at most maxChars characters into text
// (maxChars + 1 bytes); the length, or the USB error.
int readDeviceString(DevExt* device, uint8_t index, char* text, int maxChars);
// The name of one port: text, then separator and port letter on multi-interface chips; cut to size.
void portName(char* dest, size_t size, const char* text, const char* separator, char letter, bool multi);

} // namespace Ftd2xx
