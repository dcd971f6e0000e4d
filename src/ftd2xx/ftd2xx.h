/*
 * Gives C++ callers the status codes, flag sets, binary records and function declarations for USB
 * serial chips. Plain calls return an FT_STATUS, while the FT_W32 group returns int or a handle
 * and has its own last-error call. EEPROM contents travel in two shapes: FT_EE_Program and
 * FT_EE_Read use one structure that grows by version, FT_EEPROM_Read one structure per chip type
 * behind a common header. Field order and width matter in these records, because both sides of a
 * call must agree on the layout.
 */
#pragma once

// The USB serial chip driver's calling interface: plain functions taking a
// handle and returning a status, results through caller pointers.

#include <pthread.h>

#include <cstdint>

// An opaque pointer for callers; the EEPROM calls cast it to the device record once IsDeviceValid
// has accepted it.
typedef void* FT_HANDLE;
typedef uint32_t FT_STATUS;

namespace Ftd2xx {

// Success is 0, so any nonzero status is an error. The range 11 to 16 belongs to EepromStatus, and
// a new code must not clash with either enum.
enum Status : FT_STATUS {
    StatusOk = 0,
    StatusInvalidHandle = 1,
    StatusDeviceNotFound = 2,
    StatusDeviceNotOpened = 3,
    StatusIoError = 4,
    StatusInsufficientResources = 5,
    StatusInvalidParameter = 6,
    StatusNotSupported = 17,
    StatusOtherError = 18,
    StatusAllBits = 0xFFFFFFFFu
};

// FT_ListDevices flags.
enum ListFlags : uint32_t {
    // The three top bits choose the kind of listing and the low bits what is listed, so they are
    // combined with OR: by index with descriptions is 0x40000002.
    ListNumberOnly = 0x80000000u,
    ListByIndex = 0x40000000u,
    ListAll = 0x20000000u,
    ListSerialNumber = 1,
    ListDescription = 2,
    ListLocation = 4
};

// FT_OpenEx flags.
enum OpenFlags : uint32_t { OpenBySerialNumber = 1, OpenByDescription = 2, OpenByLocation = 4 };

// The bits may be combined; 3 purges both directions.
enum PurgeMask : uint32_t { PurgeRx = 1, PurgeTx = 2 };

// Event-notification bits.
enum NotifyEvents : uint32_t { EventRxChar = 1, EventModemStatus = 2, EventLineStatus = 4 };

// Serial-port event bits.
enum CommEvents : uint32_t {
    // The values are those of the Win32 EV_ constants, which is why 0x0040, the break event there,
    // is skipped.
    CommEventRxChar = 0x0001,
    CommEventRxFlag = 0x0002,
    CommEventTxEmpty = 0x0004,
    CommEventCts = 0x0008,
    CommEventDsr = 0x0010,
    CommEventRlsd = 0x0020,
    CommEventError = 0x0080,
    CommEventRing = 0x0100
};

// Flags of a serial-port style communications state.
enum CommStateFlags : uint32_t {
    // The bit positions are those of the flag bits in the Win32 DCB, since flags in FtCommState
    // holds that whole bit field as one word.
    CommOutxCtsFlow = 0x0004,
    CommOutxDsrFlow = 0x0008,
    // A two-bit field rather than a single flag: mask first, then shift by 4, so a stored 0x20 is
    // control mode 2. The RTS mask works the same way with a shift of 12.
    CommDtrControlMask = 0x0030,
    CommOutX = 0x0100,
    CommInX = 0x0200,
    CommRtsControlMask = 0x3000
};

} // namespace Ftd2xx

// One entry of the device information list. The handle is pointer-sized, so
// the record is 104 bytes on 64-bit systems.
struct FtDeviceInfoRecord
{
    // Four 32-bit fields and 16 + 64 bytes of text make 96, a multiple of 8, so the handle follows
    // without padding.
    uint32_t flags;
    uint32_t type;
    uint32_t id;
    uint32_t locationId;
    char serialNumber[16];
    char description[64];
    FT_HANDLE handle;
};

// The caller's event for FT_SetEventNotification: signalled once per packet
// that raises an event, under its mutex.
struct FtEventHandle
{
    // A condition variable does not remember a signal that finds no waiter. A waiting thread
    // should hold the mutex and look at the queue or status before it blocks.
    pthread_cond_t cond;
    pthread_mutex_t mutex;
};

// Communications state laid out as the Win32 DCB (28 bytes).
struct FtCommState
{
    uint32_t length;
    uint32_t baudRate;
    uint32_t flags;
    uint16_t reserved;
    uint16_t xonLimit;
    uint16_t xoffLimit;
    uint8_t byteSize;
    uint8_t parity;
    uint8_t stopBits;
    char xonChar;
    char xoffChar;
    char errorChar;
    char eofChar;
    char eventChar;
    uint16_t reserved1;
};
// Fails the build if a change to the fields alters the size, which would break the match with the
// Win32 layout.
static_assert(sizeof(FtCommState) == 28, "communications state is 28 bytes");

struct FtCommTimeouts
{
    // Same order as the Win32 COMMTIMEOUTS, where a total timeout is multiplier times bytes plus
    // constant, in milliseconds: multiplier 2, 50 bytes and constant 100 give 200.
    uint32_t readIntervalTimeout;
    uint32_t readTotalTimeoutMultiplier;
    uint32_t readTotalTimeoutConstant;
    uint32_t writeTotalTimeoutMultiplier;
    uint32_t writeTotalTimeoutConstant;
};

struct FtCommStatus
{
    uint32_t flags;
    uint32_t bytesToRead;
    uint32_t bytesToWrite;
};

// Library and acceptance.
FT_STATUS FT_SetVIDPID(uint32_t vendor, uint32_t product);
FT_STATUS FT_GetVIDPID(uint32_t* vendor, uint32_t* product);
FT_STATUS FT_GetLibraryVersion(uint32_t* version);
FT_STATUS FT_GetDriverVersion(FT_HANDLE handle, uint32_t* version);

// Device list, open and close.
FT_STATUS FT_ListDevices(void* arg1, void* arg2, uint32_t flags);
FT_STATUS FT_CreateDeviceInfoList(uint32_t* count);
FT_STATUS FT_GetDeviceInfoList(FtDeviceInfoRecord* list, uint32_t* count);
FT_STATUS FT_GetDeviceInfoDetail(uint32_t index, uint32_t* flags, uint32_t* type, uint32_t* id, uint32_t* locationId,
                                 void* serialNumber, void* description, FT_HANDLE* handle);
FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle);
FT_STATUS FT_OpenEx(void* arg, uint32_t flags, FT_HANDLE* handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, uint32_t* type, uint32_t* id, char* serialNumber, char* description,
                           void* reserved = nullptr);
FT_STATUS FT_GetDeviceLocId(FT_HANDLE handle, uint32_t* locationId);

// Receive.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t wanted, uint32_t* count);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readTimeout, uint32_t writeTimeout);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* count);
FT_STATUS FT_GetQueueStatusEx(FT_HANDLE handle, uint32_t* count);
FT_STATUS FT_GetStatus(FT_HANDLE handle, uint32_t* rxCount, uint32_t* txCount, uint32_t* events);
FT_STATUS FT_GetEventStatus(FT_HANDLE handle, uint32_t* events);
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, uint32_t mask, void* param);
FT_STATUS FT_GetModemStatus(FT_HANDLE handle, uint32_t* status);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, uint32_t inSize, uint32_t outSize);
FT_STATUS FT_SetDeadmanTimeout(FT_HANDLE handle, uint32_t ms);
FT_STATUS FT_StopInTask(FT_HANDLE handle);
FT_STATUS FT_RestartInTask(FT_HANDLE handle);

// Transmit.
FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, uint32_t length, uint32_t* count);

// Control requests.
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud);
// Takes the 16-bit divisor alone; there is no parameter for the index word that the widened
// fractions need.
FT_STATUS FT_SetDivisor(FT_HANDLE handle, uint16_t divisor);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t mode, uint8_t xon, uint8_t xoff);
FT_STATUS FT_SetDtr(FT_HANDLE handle);
FT_STATUS FT_ClrDtr(FT_HANDLE handle);
FT_STATUS FT_SetRts(FT_HANDLE handle);
FT_STATUS FT_ClrRts(FT_HANDLE handle);
FT_STATUS FT_SetChars(FT_HANDLE handle, uint8_t eventChar, uint8_t eventEnabled, uint8_t errorChar,
                      uint8_t errorEnabled);
FT_STATUS FT_SetBreakOn(FT_HANDLE handle);
FT_STATUS FT_SetBreakOff(FT_HANDLE handle);
FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask);
FT_STATUS FT_ResetDevice(FT_HANDLE handle);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, uint8_t ms);
FT_STATUS FT_GetLatencyTimer(FT_HANDLE handle, uint8_t* ms);
FT_STATUS FT_SetBitMode(FT_HANDLE handle, uint8_t mask, uint8_t mode);
FT_STATUS FT_GetBitMode(FT_HANDLE handle, uint8_t* mode);
FT_STATUS FT_CyclePort(FT_HANDLE handle);
// Being variadic, it gets no type check on the further arguments, and small integers arrive
// promoted to int.
FT_STATUS FT_IoCtl(FT_HANDLE handle, ...);
FT_STATUS FT_SetWaitMask(FT_HANDLE handle, uint32_t mask);
FT_STATUS FT_WaitOnMask(FT_HANDLE handle, uint32_t* mask);
FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE handle, uint32_t count);
FT_STATUS FT_ResetPort(FT_HANDLE handle);

// Serial-port style calls.
FT_HANDLE FT_W32_OpenFile(int deviceNumber);
FT_HANDLE FT_W32_CreateFile(const char* name, uint32_t access, uint32_t share, void* security, uint32_t create,
                            uint32_t flags, void* templateFile);
// The int results follow Win32, nonzero for success, so they must not be compared with StatusOk.
int FT_W32_CloseHandle(FT_HANDLE handle);
int FT_W32_ReadFile(FT_HANDLE handle, void* buffer, uint32_t wanted, uint32_t* count, void* overlapped = nullptr);
int FT_W32_WriteFile(FT_HANDLE handle, void* buffer, uint32_t length, uint32_t* count, void* overlapped = nullptr);
uint32_t FT_W32_GetLastError(FT_HANDLE handle);
int FT_W32_GetOverlappedResult(FT_HANDLE handle, void* overlapped, uint32_t* count, int wait);
int FT_W32_CancelIo(FT_HANDLE handle);
int FT_W32_ClearCommBreak(FT_HANDLE handle);
int FT_W32_SetCommBreak(FT_HANDLE handle);
int FT_W32_ClearCommError(FT_HANDLE handle, uint32_t* errors, FtCommStatus* status);
int FT_W32_EscapeCommFunction(FT_HANDLE handle, uint32_t function);
int FT_W32_GetCommModemStatus(FT_HANDLE handle, uint32_t* status);
int FT_W32_GetCommState(FT_HANDLE handle, FtCommState* state);
int FT_W32_SetCommState(FT_HANDLE handle, FtCommState* state);
int FT_W32_GetCommTimeouts(FT_HANDLE handle, FtCommTimeouts* timeouts);
int FT_W32_SetCommTimeouts(FT_HANDLE handle, FtCommTimeouts* timeouts);
int FT_W32_PurgeComm(FT_HANDLE handle, uint32_t flags);
int FT_W32_SetCommMask(FT_HANDLE handle, uint32_t mask);
int FT_W32_SetupComm(FT_HANDLE handle, uint32_t readBufferSize, uint32_t writeBufferSize);
int FT_W32_WaitCommEvent(FT_HANDLE handle, uint32_t* events, void* overlapped = nullptr);

// ---- EEPROM ----

namespace Ftd2xx {
// A separate enum in the same number space: both convert to FT_STATUS, so one call may return
// values from either.
enum EepromStatus : FT_STATUS {
    StatusEepromReadFailed = 11,
    StatusEepromWriteFailed = 12,
    StatusEepromEraseFailed = 13,
    StatusEepromNotPresent = 14,
    StatusEepromNotProgrammed = 15,
    // Not tied to the chip's contents: it reports a word address above 0x7FF and, in
    // FT_EE_ProgramEx and FT_EE_ReadEx, null data.
    StatusInvalidArgs = 16
};
}

// Program data from VendorId on: the whole of the older headerless form. The
// groups follow one another by version, so a structure of one version is a
// prefix of the full one.
struct FtProgramFields
{
    // The two ids must stay first and fill 4 bytes, because in the headerless form they are what
    // Signature1 is read from.
    uint16_t VendorId;
    uint16_t ProductId;
    // When programming, null here counts as an empty text. When reading, the text pointers are the
    // caller's buffers, and no length goes with them, so they must be large enough beforehand.
    char* Manufacturer;
    char* ManufacturerId;
    char* Description;
    char* SerialNumber;
    uint16_t MaxPower;
    uint16_t PnP;
    uint16_t SelfPowered;
    uint16_t RemoteWakeup;
    // 232B (version 0)
    uint8_t Rev4, IsoIn, IsoOut, PullDownEnable, SerNumEnable, USBVersionEnable;
    // Last field of the version 0 group. versionEnd finds the boundary by the name of the next
    // field, Rev5, so a field put in front of that one would join this group.
    uint16_t USBVersion;
    // 2232 (version 1)
    uint8_t Rev5, IsoInA, IsoInB, IsoOutA, IsoOutB, PullDownEnable5, SerNumEnable5, USBVersionEnable5;
    uint16_t USBVersion5;
    uint8_t AIsHighCurrent, BIsHighCurrent, IFAIsFifo, IFAIsFifoTar, IFAIsFastSer, AIsVCP, IFBIsFifo, IFBIsFifoTar,
        IFBIsFastSer, BIsVCP;
    // 232R (version 2)
    uint8_t UseExtOsc, HighDriveIOs, EndPointSize, PullDownEnableR, SerNumEnableR, InvertTXD, InvertRXD, InvertRTS,
        InvertCTS, InvertDTR, InvertDSR, InvertDCD, InvertRI, Cbus0, Cbus1, Cbus2, Cbus3, Cbus4, RIsD2XX;
    // 2232H (version 3)
    uint8_t PullDownEnable7, SerNumEnable7, ALSlowSlew, ALSchmittInput, ALDriveCurrent, AHSlowSlew, AHSchmittInput,
        AHDriveCurrent, BLSlowSlew, BLSchmittInput, BLDriveCurrent, BHSlowSlew, BHSchmittInput, BHDriveCurrent,
        IFAIsFifo7, IFAIsFifoTar7, IFAIsFastSer7, AIsVCP7, IFBIsFifo7, IFBIsFifoTar7, IFBIsFastSer7, BIsVCP7,
        PowerSaveEnable;
    // 4232H (version 4)
    uint8_t PullDownEnable8, SerNumEnable8, ASlowSlew, ASchmittInput, ADriveCurrent, BSlowSlew, BSchmittInput,
        BDriveCurrent, CSlowSlew, CSchmittInput, CDriveCurrent, DSlowSlew, DSchmittInput, DDriveCurrent, ARIIsTXDEN,
        BRIIsTXDEN, CRIIsTXDEN, DRIIsTXDEN, AIsVCP8, BIsVCP8, CIsVCP8, DIsVCP8;
    // 232H (version 5)
    uint8_t PullDownEnableH, SerNumEnableH, ACSlowSlewH, ACSchmittInputH, ACDriveCurrentH, ADSlowSlewH,
        ADSchmittInputH, ADDriveCurrentH, Cbus0H, Cbus1H, Cbus2H, Cbus3H, Cbus4H, Cbus5H, Cbus6H, Cbus7H, Cbus8H,
        Cbus9H, IsFifoH, IsFifoTarH, IsFastSerH, IsFT1248H, FT1248CpolH, FT1248LsbH, FT1248FlowControlH, IsVCPH,
        PowerSaveEnableH;
};

struct FtProgramHeader
{
    // A caller who wants the form with a header must set both signatures before reading as well as
    // before programming; a structure that is merely zeroed counts as headerless.
    uint32_t Signature1; // 0
    uint32_t Signature2; // 0xFFFFFFFF
    // When programming, the caller states here which groups are filled in: with 2, everything from
    // PullDownEnable7 on is taken as 0. A read overwrites it with the chip's version.
    uint32_t Version;
};

// The program data with its header. A structure whose signatures do not match
// is the headerless form: an FtProgramFields at the same address.
struct FT_PROGRAM_DATA : FtProgramHeader, FtProgramFields
{
};

struct FT_EEPROM_HEADER
{
    // Has to stay first, since FT_EEPROM_Read looks at it through an untyped pointer before it
    // knows which structure it was given.
    uint32_t deviceType;
    uint16_t VendorId;
    uint16_t ProductId;
    uint8_t SerNumEnable;
    // A padding byte precedes this field, because SerNumEnable ends at offset 9; the header is 16
    // bytes in all.
    uint16_t MaxPower;
    uint8_t SelfPowered;
    uint8_t RemoteWakeup;
    uint8_t PullDownEnable;
};

struct FT_EEPROM_232B
{
    // Standing first in each chip structure, the header shares its address, which is what lets one
    // cast serve them all.
    FT_EEPROM_HEADER common;
};

struct FT_EEPROM_232R
{
    FT_EEPROM_HEADER common;
    uint8_t IsHighCurrent, UseExtOsc, InvertTXD, InvertRXD, InvertRTS, InvertCTS, InvertDTR, InvertDSR, InvertDCD,
        InvertRI, Cbus0, Cbus1, Cbus2, Cbus3, Cbus4, DriverType;
};

struct FT_EEPROM_2232
{
    FT_EEPROM_HEADER common;
    // These ten bytes end at offset 26, and alignment to 4 rounds the size up to 28, so pass
    // sizeof rather than a sum of the fields.
    uint8_t AIsHighCurrent, BIsHighCurrent, AIsFifo, AIsFifoTar, AIsFastSer, BIsFifo, BIsFifoTar, BIsFastSer,
        ADriverType, BDriverType;
};

struct FT_EEPROM_2232H
{
    FT_EEPROM_HEADER common;
    uint8_t ALSlowSlew, ALSchmittInput, ALDriveCurrent, AHSlowSlew, AHSchmittInput, AHDriveCurrent, BLSlowSlew,
        BLSchmittInput, BLDriveCurrent, BHSlowSlew, BHSchmittInput, BHDriveCurrent, AIsFifo, AIsFifoTar, AIsFastSer,
        BIsFifo, BIsFifoTar, BIsFastSer, PowerSaveEnable, ADriverType, BDriverType;
};

struct FT_EEPROM_4232H
{
    FT_EEPROM_HEADER common;
    uint8_t ASlowSlew, ASchmittInput, ADriveCurrent, BSlowSlew, BSchmittInput, BDriveCurrent, CSlowSlew,
        CSchmittInput, CDriveCurrent, DSlowSlew, DSchmittInput, DDriveCurrent, ARIIsTXDEN, BRIIsTXDEN, CRIIsTXDEN,
        DRIIsTXDEN, ADriverType, BDriverType, CDriverType, DDriverType;
};

struct FT_EEPROM_232H
{
    FT_EEPROM_HEADER common;
    // IsFifo and its neighbours stand after the FT1248 settings here, whereas FtProgramFields has
    // IsFifoH before them, so the two cannot be copied as one block.
    uint8_t ACSlowSlew, ACSchmittInput, ACDriveCurrent, ADSlowSlew, ADSchmittInput, ADDriveCurrent, Cbus0, Cbus1,
        Cbus2, Cbus3, Cbus4, Cbus5, Cbus6, Cbus7, Cbus8, Cbus9, FT1248Cpol, FT1248Lsb, FT1248FlowControl, IsFifo,
        IsFifoTar, IsFastSer, IsFT1248, PowerSaveEnable, DriverType;
};

struct FT_EEPROM_X_SERIES
{
    FT_EEPROM_HEADER common;
    uint8_t ACSlowSlew, ACSchmittInput, ACDriveCurrent, ADSlowSlew, ADSchmittInput, ADDriveCurrent, Cbus0, Cbus1,
        Cbus2, Cbus3, Cbus4, Cbus5, Cbus6, InvertTXD, InvertRXD, InvertRTS, InvertCTS, InvertDTR, InvertDSR,
        InvertDCD, InvertRI, BCDEnable, BCDForceCbusPWREN, BCDDisableSleep;
    // The 24 bytes before it end at offset 40, so this field is aligned; two padding bytes then
    // follow before I2CDeviceId at 44.
    uint16_t I2CSlaveAddress;
    uint32_t I2CDeviceId;
    uint8_t I2CDisableSchmitt, FT1248Cpol, FT1248Lsb, FT1248FlowControl, RS485EchoSuppress, PowerSaveEnable,
        DriverType;
};

FT_STATUS FT_ReadEE(FT_HANDLE handle, uint32_t address, uint16_t* value);
FT_STATUS FT_WriteEE(FT_HANDLE handle, uint32_t address, uint16_t value);
FT_STATUS FT_EraseEE(FT_HANDLE handle);
// The structure is only read; adjusted values are changed in a copy. X-series chips are refused
// with StatusNotSupported.
FT_STATUS FT_EE_Program(FT_HANDLE handle, FT_PROGRAM_DATA* data);
FT_STATUS FT_EE_ProgramEx(FT_HANDLE handle, FT_PROGRAM_DATA* data, char* manufacturer, char* manufacturerId,
                          char* description, char* serialNumber);
FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data);
FT_STATUS FT_EE_ReadEx(FT_HANDLE handle, FT_PROGRAM_DATA* data, char* manufacturer, char* manufacturerId,
                       char* description, char* serialNumber);
// Reports bytes, the unit in which FT_EE_UARead and FT_EE_UAWrite take their lengths.
FT_STATUS FT_EE_UASize(FT_HANDLE handle, uint32_t* size);
FT_STATUS FT_EE_UARead(FT_HANDLE handle, unsigned char* buffer, uint32_t length, uint32_t* read);
FT_STATUS FT_EE_UAWrite(FT_HANDLE handle, unsigned char* buffer, uint32_t length);
FT_STATUS FT_EEPROM_Read(FT_HANDLE handle, void* structure, uint32_t size, char* manufacturer, char* manufacturerId,
                         char* description, char* serialNumber);
// Returns StatusNotSupported for every chip, as do the config and ECC calls below.
FT_STATUS FT_EEPROM_Program(FT_HANDLE handle, void* structure, uint32_t size, char* manufacturer,
                            char* manufacturerId, char* description, char* serialNumber);
FT_STATUS FT_EE_ReadConfig(FT_HANDLE handle, uint8_t address, uint8_t* value);
FT_STATUS FT_EE_WriteConfig(FT_HANDLE handle, uint8_t address, uint8_t value);
FT_STATUS FT_EE_ReadECC(FT_HANDLE handle, uint8_t option, uint16_t* value);
