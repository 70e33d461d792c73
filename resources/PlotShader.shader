// Curve plot: anti-aliased line strips with a soft fill below the curve.
#shader vertex
#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in float edge;
uniform mat3 viewTransform;
out float edgeDistance;
void main()
{
    vec3 p = viewTransform * vec3 (position, 1.0);
    edgeDistance = edge;
    gl_Position = vec4 (p.xy, 0.0, 1.0);
}

#shader fragment
#version 330 core
in float edgeDistance;
out vec4 colour;
uniform vec4 lineColour;
uniform vec4 fillColour;
uniform float lineWidth;
uniform int drawFill;
void main()
{
    if (drawFill == 1)
    {
        colour = fillColour;
        return;
    }
    float d = abs (edgeDistance) * lineWidth;
    float alpha = clamp (lineWidth * 0.5 - d + 0.5, 0.0, 1.0);
    colour = vec4 (lineColour.rgb, lineColour.a * alpha);
}
