// Mapping of points and matcher stars through a polynomial transform of
// order 1 to 3.
#include "align/Trans.h"

#include "align/MatchMessage.h"
#include "align/MatchStar.h"

bool calc_trans_coords(const TRANS& t, double& x, double& y, std::string& message)
{
    if (t.order < 1 || t.order > 3) {
        SetMatchMessage(message, "calc_trans_coords: given invalid trans->order %d \n", t.order);
        return false;
    }
    double u = t.A + t.B * x + t.C * y;
    double v = t.I + t.J * x + t.K * y;
    if (t.order >= 2) {
        u += t.D * x * x + t.E * x * y + t.F * y * y;
        v += t.L * x * x + t.M * x * y + t.N * y * y;
    }
    if (t.order == 3) {
        const double r2 = x * x + y * y;
        u += t.G * x * r2 + t.H * y * r2;
        v += t.O * x * r2 + t.P * y * r2;
    }
    x = u;
    y = v;
    return true;
}

bool calc_trans_coords(const TRANS& trans, MatchStar& star, std::string& message)
{
    return calc_trans_coords(trans, star.x, star.y, message);
}

bool calc_trans_coords(const TRANS& trans, std::vector<MatchStar>& stars, std::string& message)
{
    for (MatchStar& star : stars)
        if (!calc_trans_coords(trans, star, message))
            return false;
    return true;
}
