/*
 * Keeps the whole state of one open device together with the USB transfer slots that belong to it.
 * The open code builds a DevExt in steps: it claims an interface, allocates the ring and the
 * slots, fills in defaults and then starts the reader, processor and writer threads. Those
 * threads, the API calls and the libusb completions share the structure through the atomics,
 * events and mutexes held here. Closing joins the threads and waits for the transfers before it
 * frees memory, because a late completion would still write into its slot.
 */
#pragma once

#include "ftd2xx/event.h"
#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/usbbackend.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Ftd2xx {

struct DevExt;

// 256 KiB, as much as the four slot buffers together (4 * 0x10000), so an empty ring has room for
// one full load of each slot.
constexpr uint32_t kRingSize = 0x40000;
constexpr uint32_t kSlotCount = 4;
constexpr uint32_t kSlotBufferSize = 0x10000;
// Tested in ConfigFlags during the open: when set, write_fn becomes FT_WriteMultiThread, otherwise
// FT_WriteSingleThread.
constexpr uint32_t kConfigFlagThreadedWrite = 0x40000000;

struct TransferSlot
{
    unsigned char* buffer = nullptr;
    std::atomic<uint32_t> length { 0 };
    // The open sets free_event and resets done_event, so a new slot starts out free with nothing
    // completed.
    Event free_event;
    Event done_event;
    uint8_t discard = 0;
    UsbTransfer* transfer = nullptr;
    int status = 0;
    DevExt* owner = nullptr;
    // Set while libusb holds the transfer; close waits for it to drop.
    std::atomic<int> in_flight { 0 };
    // Held by the completion while it touches the slot, so close can wait it out.
    std::mutex completion_lock;
};

typedef uint32_t (*WriteFn)(DevExt*, void*, uint32_t, uint32_t*);

// One open device (one interface of a chip). The handle is its address.
struct DevExt
{
    UsbDeviceHandle* usb_dev = nullptr;
    // A value of -1 means that no interface is claimed, and closeUsb then skips the release.
    int interface = -1;
    int status_index = 0;
    int in_ep = 0;
    int out_ep = 0;
    UsbDevice* usb_device = nullptr;
    UsbDeviceDescriptor* dev_desc = nullptr;
    UsbConfigDescriptor* config_desc = nullptr;
    std::atomic<uint8_t> modem_status { 0 };
    std::atomic<uint8_t> line_status { 0 };
    std::atomic<uint32_t> read_timeout { 0 };
    std::atomic<uint32_t> write_timeout { 0 };
    pthread_t reader {};
    pthread_t processor {};
    // Only a thread that was really created may be joined, so StopThreads checks these flags and
    // clears each one after its join.
    bool reader_started = false;
    bool processor_started = false;
    std::atomic<int> stop { 0 };
    std::atomic<int> stop_in_task { 0 };

    std::mutex ring_lock;
    unsigned char* ring = nullptr;
    // An empty ring has both offsets at 0 and ring_free equal to ring_size. Equal offsets alone
    // could not tell an empty ring from a full one.
    uint32_t ring_head = 0;
    uint32_t ring_tail = 0;
    uint32_t ring_size = 0;
    uint32_t ring_free = 0;

    Event reader_wake;
    Event processor_wake;
    TransferSlot in_slots[kSlotCount];
    // How long SettleTransfers lets a busy slot finish by itself before it cancels the transfer.
    uint32_t close_wait = 0;
    uint32_t slot_wait = 0;
    uint8_t port_index = 0;

    uint32_t baud_rate = 0;
    uint8_t stop_bits = 0;
    uint8_t parity = 0;
    uint8_t word_length = 0;
    uint16_t flow_mode = 0;
    uint8_t flow_xon = 0;
    uint8_t flow_xoff = 0;
    std::atomic<uint8_t> event_char { 0 };
    std::atomic<uint8_t> event_char_on { 0 };
    uint8_t error_char = 0;
    uint8_t error_char_on = 0;
    uint16_t bit_mode = 0;
    uint8_t latency = 0;
    uint16_t line_word = 0;

    void* notify_handle = nullptr;
    std::atomic<uint32_t> notify_mask { 0 };
    std::atomic<void*> notify_param { nullptr };
    std::atomic<uint32_t> event_status { 0 };
    std::atomic<uint32_t> notify_flags { 0 };
    uint32_t max_packet = 0;
    std::atomic<uint32_t> usb_timeout { 0 };
    uint32_t deadman = 0;
    uint32_t line_errors = 0;

    // Read request, served by the processor thread.
    std::atomic<uint32_t> req_length { 0 };
    uint32_t req_done = 0;
    unsigned char* req_buffer = nullptr;
    uint32_t* req_count = nullptr;
    Event req_event;
    std::atomic<uint32_t> req_cancelled { 0 };

    uint32_t in_max = 0;
    uint32_t in_size = 0;
    uint32_t out_max = 0;
    uint32_t out_size = 0;
    uint32_t position = 0;

    FtCommState comm_state {};
    FtCommState prev_comm_state {};
    Event comm_event;
    uint32_t comm_mask = 0;
    uint32_t comm_events = 0;
    uint32_t comm_abort = 0;
    std::mutex comm_lock;
    // Threads inside FT_W32_WaitCommEvent; close waits until none is left.
    int comm_waiters = 0;
    std::condition_variable comm_left;

    DevExt* next = nullptr;
    std::atomic<uint32_t> last_error { 0 };
    uint32_t device_type = 0;
    uint32_t info_type = 0;
    uint32_t info_id = 0;
    uint32_t info_loc_id = 0;
    char info_serial[16] = {};
    char info_description[64] = {};
    void* info_handle = nullptr;
    uint32_t info_position = 0;
    uint32_t wanted_location = 0;

    Event write_request;
    Event write_done;
    void* write_buffer = nullptr;
    uint32_t write_length = 0;
    uint32_t* write_count = nullptr;
    int write_result = 0;
    pthread_t writer {};
    bool writer_started = false;
    std::atomic<int> writer_run { 0 };
    WriteFn write_fn = nullptr;
    std::mutex write_lock;

    char cfg_description[65] = {};
    char cfg_serial[19] = {};
    uint32_t vid = 0;
    uint32_t pid = 0;
    uint32_t ConfigFlags = 0;

    std::mutex status_lock;
    uint8_t alive = 0;
    // Set once the open has finished; a half-built extension is never found by position.
    bool opened = false;
};

} // namespace Ftd2xx
