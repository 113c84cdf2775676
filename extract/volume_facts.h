// What a save or open command learns once about the volume it writes to: the
// file-system name rules of the current volume, and the directories of the
// output paths that it found or made. Neither changes while the command writes
// its entries (the save dialog has put the current directory back before the
// first one), and asking the system again for each entry costs a round trip to
// the volume, and a scan of the directory for a name that is not there. Held
// while the command's extractions run; outside a hold everything is asked.
#pragma once

void HoldVolumeFacts();
void ReleaseVolumeFacts();

struct VolumeFactsHold {
    VolumeFactsHold() { HoldVolumeFacts(); }
    ~VolumeFactsHold() { ReleaseVolumeFacts(); }
    VolumeFactsHold(const VolumeFactsHold&) = delete;
    VolumeFactsHold& operator=(const VolumeFactsHold&) = delete;
};
