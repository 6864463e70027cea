/*
  A remembered result of a pure per-block computation, so that an input that did not change
  since the last block costs no exp, pow or text parsing.
*/
#pragma once

#include <array>

/** Holds the result of the last call for its inputs; the same inputs give it back without
    calling the function again. Inputs are compared exactly, and a NaN never matches. */
template <size_t numInputs>
class LastResult
{
public:
    template <typename Function>
    float get (const std::array<float, numInputs>& newInputs, Function&& function)
    {
        if (! valid || newInputs != inputs)
        {
            inputs = newInputs;
            result = function();
            valid = true;
        }

        return result;
    }

private:
    std::array<float, numInputs> inputs {};
    float result = 0.0f;
    bool valid = false;
};
