#pragma once
// A mark for controls that close what they dropped down when an MDI parent
// cancels its mode (the skinned combo boxes and edits, whose library sits
// above this one). The MDI parent's skinned form sends CM_CANCELMODE to the
// marked controls it owns.

class IbsMDICancelModeTarget {
public:
    virtual ~IbsMDICancelModeTarget() = default;
};
