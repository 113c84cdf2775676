/*
 * Converts between Unix seconds and calendar fields, and packs calendar fields into MS-DOS date
 * and time words. DosFromUnixTime takes the host's local time, or the UTC arithmetic when there is
 * no converter or it fails, and packs either one the same way, so clamping to the packed range
 * comes last.
 */
#include "host/formats/dos_time.h"

DosDateTime PackDosDateTime(const CivilTime& t) {
    DosDateTime d;
    if (t.year < 1980) {
        d.date = (uint16_t)((1 << 5) | 1);
        d.time = 0;
        return d;
    }
    if (t.year > 2107) {
        d.date = (uint16_t)((127 << 9) | (12 << 5) | 31);
        // Seconds are stored halved, so 29 stands for 58.
        d.time = (uint16_t)((23 << 11) | (59 << 5) | 29);
        return d;
    }
    d.date = (uint16_t)(((t.year - 1980) << 9) | (t.month << 5) | t.day);
    d.time = (uint16_t)((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    return d;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual
// era-based algorithms, exact for every 64-bit day count used here).
static int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 10 and 11 of the year before, which puts a leap day at
    // the end of its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilTime CivilFromUnixTime(int64_t seconds) {
    // Keep the arithmetic far from overflow; such times only clamp anyway.
    const int64_t limit = (int64_t)1 << 40;
    if (seconds > limit) seconds = limit;
    if (seconds < -limit) seconds = -limit;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero: -1 gives day 0 and rest -1, which becomes day -1 and 86399, or
    // 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    // The month lengths from March on: for 1 April doy is 31, mp is 1, and 31 - 31 + 1 gives day
    // 1.
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    CivilTime t;
    t.year = (int32_t)(yoe + era * 400 + (m <= 2));
    t.month = (int32_t)m;
    t.day = (int32_t)d;
    t.hour = (int32_t)(rest / 3600);
    t.minute = (int32_t)(rest / 60 % 60);
    t.second = (int32_t)(rest % 60);
    return t;
}

int64_t UnixTimeFromCivil(const CivilTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DosDateTime DosFromUnixTime(int64_t seconds, const LocalTimeConverter& local) {
    CivilTime t;
    if (!local.toLocal || !local.toLocal(local.context, seconds, &t)) t = CivilFromUnixTime(seconds);
    return PackDosDateTime(t);
}
