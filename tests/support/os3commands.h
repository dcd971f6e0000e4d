#pragma once

#include <QtGlobal>

// The command codes of the third-generation player's requests, as the tests
// look for them among the requests a player received.
inline constexpr quint16 ConnectCommand = 0x01;
inline constexpr quint16 OpenCommand = 0x02;
inline constexpr quint16 SeekCommand = 0x03;
inline constexpr quint16 ReadCommand = 0x04;
inline constexpr quint16 WriteCommand = 0x05;
inline constexpr quint16 CloseCommand = 0x06;
inline constexpr quint16 LivePlayCommand = 0x07;
inline constexpr quint16 RemoveCommand = 0x0A;
inline constexpr quint16 SetDateTimeCommand = 0x0C;
inline constexpr quint16 GetDateTimeCommand = 0x0D;
inline constexpr quint16 FirmwareCommand = 0x0E;
inline constexpr quint16 SetPrefCommand = 0x12;
inline constexpr quint16 GetPrefCommand = 0x13;
inline constexpr quint16 MemoryCommand = 0x18;
inline constexpr quint16 MemoryExCommand = 0x1B;
