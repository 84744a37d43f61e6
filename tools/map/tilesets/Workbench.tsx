<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="Workbench" tilewidth="16" tileheight="16" tilecount="1" columns="1">
 <image source="../../../game/Assets/Sprites/Workbench.png" width="16" height="16"/>
</tileset>
