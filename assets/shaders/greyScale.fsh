// Grey picture of a textured node (balls of other players, spent balls): the tinted texel's
// luma (Rec. 709 weights) in all three channels, its alpha kept. The program supplies the
// precision header and DK_Texture0; the vertex stage passes the colour and texture coordinate.
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(DK_Texture0, v_texCoord);
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(luma, luma, luma, c.a);
}
