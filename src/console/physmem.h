// Read-only access to physical memory, where the running machine's BIOS
// lies (F0000h-FFFFFh). The device is /dev/mem unless a test names a file
// that stands in for it.
#pragma once

#include <cstddef>
#include <cstdint>

extern const char* const PHYSMEM_DEFAULT_DEVICE;

// Which device physmem_read uses; nullptr restores the default.
void physmem_set_device(const char* path);
const char* physmem_device();

// Copies length bytes at physical address into buffer. 0 on success; 1 on
// failure, with the system's error number in *error.
int physmem_read(uint64_t address, uint8_t* buffer, size_t length, int* error);
