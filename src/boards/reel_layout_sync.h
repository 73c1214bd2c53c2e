#pragma once
// Where a board's reel drives meet the layout's reel records: the layout gives
// each drive its steps, optos and bounce settings, and the drive gives the
// record the position, phase and bounce the panel draws. Every board with
// reels runs this after a reset and after a state is restored.

#include "chips/reels/reel_drivers.h"
#include "render/model/reel_record.h"

namespace orvex::boards {

inline void SyncReelWithLayout(chips::ReelDriveState& d, render::ReelRecord& r) {
    d.ReelSteps = r.ReelSteps;
    d.ReelOptoInv = r.ReelOptoInv;
    d.ReelOptoS = r.ReelOptoS;
    d.ReelOptoE = r.ReelOptoE;
    d.ReelBounceMax = r.ReelBounceMax;
    d.ReelBounceMin = r.ReelBounceMin;
    d.ReelBounceMaxOffset = r.ReelBounceMaxOffset;
    d.ReelBounceEnable = r.ReelBounceEnable;
    d.ReelBounceSpeed = r.ReelBounceSpeed;
    r.ReelCoilPattern = d.ReelCoilPattern;
    r.ReelStepCount = d.ReelPosition;
    r.ReelPosition = d.ReelPositionWrapped;
    r.ReelNewPhase = d.ReelPhase;
    r.ReelPhase = d.ReelPrevPhase;
    r.ReelOpto = d.ReelOpto;
    r.ReelBounceActive = d.ReelBouncing;
    r.ReelBounceTimer = d.ReelBounceTimer;
    r.ReelBounceOffset = d.ReelBounceOffset;
    r.ReelBounceAmplitude = d.ReelBounceAmplitude;
    r.ReelBounceTrigger = d.ReelBounceTrigger;
    r.ReelBounceIndex = d.ReelBounceIndex;
    r.ReelRestOffset = d.ReelRestOffset;
    r.ReelStepInterval = d.ReelStepInterval;
    r.ReelPrevStepInterval = d.ReelPrevStepInterval;
}

}  // namespace orvex::boards
