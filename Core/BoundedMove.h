#pragma once

#include <algorithm>

namespace tavirel::BoundedMove {

// A move of a value within bounds that the value itself may already lie outside of: the output volume
// stands above the 100 % Tavirel raises it to at most when another mixer put it there, and a slider's
// caller may hand it a value beyond its range. A move never goes against its direction: a move up ends
// at `to` but no higher than `upper`, and never below where it started (from above `upper` it stays
// put); a move down the same way round.
template<typename T>
T up(T from, T to, T upper)
{
    return std::max(from, std::min(to, upper));
}

template<typename T>
T down(T from, T to, T lower)
{
    return std::min(from, std::max(to, lower));
}

// A move to `to`, up or down as `to` lies from `from`: a level above `upper` can be lowered, by any
// amount, but never raised; one within the bounds is kept within them. A `to` that is not a number
// comes back as it is, for the writer to refuse; a `from` that is not a number counts as within.
template<typename T>
T towards(T from, T to, T lower, T upper)
{
    return std::clamp(to, std::min(lower, from), std::max(upper, from));
}

// Which way a move may go. A key's step has a direction of its own, and the value it starts from may lie
// off the step's grid (another mixer's 150.40 %): a step up to the grid value below it would lower it. A
// pointer sets the value under it, whichever way that lies.
enum class Direction { either, up, down };

// A move to `to` as `towards` makes it, where an `up` or `down` that `to` does not lie in leaves `from`
// as it is.
template<typename T>
T along(Direction direction, T from, T to, T lower, T upper)
{
    if ((direction == Direction::up && to <= from) || (direction == Direction::down && to >= from))
        return from;
    return towards(from, to, lower, upper);
}

} // namespace tavirel::BoundedMove
