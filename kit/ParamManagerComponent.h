#pragma once

class Parameter;

/** A control bound to one parameter of the product's table: the editor finds
    the parameter index of a component by a dynamic cast to this interface.
    The parameter is not owned (its parameter list owns it). Message thread only. */
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    /** Binds the control to a parameter (not null) at that index. */
    virtual void setParameterInfo (Parameter* p, int index) = 0;

    Parameter* parameter = nullptr;
    int paramIndex = -1;
};
