// Read-only access to physical memory, where the running machine's BIOS
// lies (F0000h-FFFFFh): /dev/mem, or a file a test puts in its place.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies length bytes at physical address of device into buffer. 0 on
// success; 1 on failure, with the system's error number in *error.
int physmem_read(const char* device, uint64_t address, uint8_t* buffer, size_t length, int* error);
