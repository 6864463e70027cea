// The hosting library's JUCE modules are compiled from their own sources; this file only
// gives the static library a translation unit of its own.
namespace varnholt_hosting_anchor
{
}
