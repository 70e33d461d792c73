// Panel background: a vertical gradient with a faint grain.
#shader vertex
#version 330 core
layout (location = 0) in vec2 position;
out vec2 uv;
void main()
{
    uv = position * 0.5 + 0.5;
    gl_Position = vec4 (position, 0.0, 1.0);
}

#shader fragment
#version 330 core
in vec2 uv;
out vec4 colour;
uniform vec3 topColour;
uniform vec3 bottomColour;
uniform float grain;
float hash (vec2 p)
{
    return fract (sin (dot (p, vec2 (12.9898, 78.233))) * 43758.5453);
}
void main()
{
    vec3 base = mix (bottomColour, topColour, uv.y);
    colour = vec4 (base + (hash (gl_FragCoord.xy) - 0.5) * grain, 1.0);
}
