// MS-DOS packed dates and times, and the calendar arithmetic that turns a Unix
// time into one.
#pragma once

#include <stdint.h>

struct CivilTime {
    int32_t year;  // e.g. 2024
    int32_t month;  // 1..12
    int32_t day;    // 1..31
    int32_t hour;
    int32_t minute;
    int32_t second;
};

struct DosDateTime {
    uint16_t date;  // day bits 0-4, month bits 5-8, years since 1980 bits 9-15
    uint16_t time;  // seconds / 2 bits 0-4, minutes bits 5-10, hours bits 11-15
};

// Packs a calendar time. Times before 1980 become 1980-01-01 00:00:00 and times
// after 2107 become 2107-12-31 23:59:58, the ends of the packed range; odd
// seconds round down.
DosDateTime PackDosDateTime(const CivilTime& t);

// The calendar time in UTC of a Unix time (seconds since 1970-01-01 UTC).
CivilTime CivilFromUnixTime(int64_t seconds);

// Seconds since 1970-01-01 of a calendar time taken as UTC.
int64_t UnixTimeFromCivil(const CivilTime& t);

// How the host turns a Unix time into its local calendar time; false when it
// cannot, and then the UTC time is used.
struct LocalTimeConverter {
    void* context;
    bool (*toLocal)(void* context, int64_t unixSeconds, CivilTime* out);
};

// The packed local date and time of a Unix time.
DosDateTime DosFromUnixTime(int64_t seconds, const LocalTimeConverter& local);
